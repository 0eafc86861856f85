#pragma once
// NavGeometry: the world-space triangle soups a navigation mesh is built from.
//
// Three consecutive points make one triangle, either winding. `walkable` holds the surfaces
// agents walk on (floors; parts steeper than the build's slope limit are dropped); `obstacles`
// holds everything else that stands on them (walls, counters, tables, pillars). Obstacle
// triangles never become walkable themselves: they only block the floor under and around them.

#include <vector>

#include "platform/base/Math.h"
#include "platform/world/Mesh.h"

namespace teller {

struct NavGeometry {
    std::vector<Vec3> walkable;
    std::vector<Vec3> obstacles;

    bool empty() const { return walkable.empty() && obstacles.empty(); }
    void Append(const NavGeometry& other);
};

// Appends the twelve triangles of an axis-aligned box.
void AppendBox(std::vector<Vec3>& triangles, Vec3 min, Vec3 max);
// Appends a mesh's triangles, carried into world space by `localToWorld`.
void AppendMesh(std::vector<Vec3>& triangles, const Mesh& mesh, const Mat4& localToWorld);

}  // namespace teller
