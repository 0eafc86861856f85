#pragma once
// NavMeshSurface: the scene's navigation build settings, and the handle to (re)build the mesh.
//
// Place one in a scene to author how its navigation mesh is cut (cell size, agent radius and
// height, climb, slope, snap distance); without one the engine defaults of NavBuildSettings
// apply. The first enabled surface found in the scene counts. The mesh itself is built by the
// NavigationSystem when the scene activates; these operations ask it to do so again.

#include "platform/nav/NavBuildSettings.h"
#include "platform/scene/Component.h"

namespace teller {

class NavMeshSurface : public Component {
public:
    TELLER_COMPONENT(NavMeshSurface)

    NavBuildSettings settings;

    void Reflect(Fields& f) override { settings.Reflect(f); }

    // Builds the mesh now from the scene as it stands. False when nothing walkable came out or
    // the engine has no navigation system.
    bool BuildNavMesh();
    // Gathers the scene now and builds on a worker thread; the new mesh replaces the old one at
    // the end of the frame in which it is done, and agents go on walking meanwhile.
    void UpdateNavMeshAsync();
};

}  // namespace teller
