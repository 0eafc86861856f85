#pragma once
// NavBuildSettings: how a navigation mesh is cut from the scene's geometry.
//
// The values here are engine defaults only; a scene sets its own through a NavMeshSurface. Every
// distance is in metres, the slope in degrees. The builder rounds distances to whole cells: the
// agent radius up (so agents keep at least that far from obstacles), heights and climb as Recast
// does.

#include "platform/reflect/Fields.h"

namespace teller {

struct NavBuildSettings {
    float cellSize = 0.1f;     // horizontal voxel size; smaller follows obstacles closer
    float cellHeight = 0.05f;  // vertical voxel size; the surface lies within this of the floor
    float agentRadius = 0.3f;  // walkable area keeps this far from obstacles and edges
    float agentHeight = 1.8f;  // clearance needed under anything overhead
    float maxClimb = 0.3f;     // highest step an agent walks up
    float maxSlope = 45.0f;    // steepest walkable incline
    // How far (horizontally) a destination or an agent may lie off the walkable surface and still
    // be brought onto it; anything farther counts as off the mesh.
    float snapDistance = 1.0f;

    void Reflect(Fields& f) {
        f("cellSize", cellSize);
        f("cellHeight", cellHeight);
        f("agentRadius", agentRadius);
        f("agentHeight", agentHeight);
        f("maxClimb", maxClimb);
        f("maxSlope", maxSlope);
        f("snapDistance", snapDistance);
    }
};

}  // namespace teller
