#pragma once
// NavMeshBuilder: cuts a navigation mesh out of world-space geometry with Recast and packs it
// into a Detour mesh (one tile; a bank-sized room needs no more).
//
// It touches no scene and no engine state, so it may run on a worker thread:
//
//     NavMeshBuilder builder(settings);
//     std::unique_ptr<NavMesh> mesh = builder.Build(geometry);  // null: nothing walkable
//
// Walkable triangles are rasterised first and obstacles after them, so that an obstacle
// standing on a floor takes the floor's cells for itself; then spans without the agent's
// clearance, ledges higher than the climb and a border of the agent's radius are removed.
// A fault in Recast or Detour (say, settings out of range) throws NavBuildError.

#include <memory>
#include <stdexcept>

#include "platform/nav/NavBuildSettings.h"
#include "platform/nav/NavGeometry.h"
#include "platform/nav/NavMesh.h"

namespace teller {

class NavBuildError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class NavMeshBuilder {
public:
    explicit NavMeshBuilder(NavBuildSettings settings = {});

    const NavBuildSettings& settings() const { return settings_; }
    // Null when the geometry leaves nothing to walk on.
    std::unique_ptr<NavMesh> Build(const NavGeometry& geometry) const;

private:
    NavBuildSettings settings_;
};

}  // namespace teller
