#pragma once
// NavGeometrySource: one way of finding a scene's navigation geometry.
//
// NavigationSystem asks each of its sources in turn, on the main thread, before every build.
// The engine brings sources for render meshes marked with NavMeshMember and for colliders; a
// game or a test may add its own (say, triangles made in code).

#include "platform/nav/NavGeometry.h"

namespace teller {

class Scene;

class NavGeometrySource {
public:
    virtual ~NavGeometrySource() = default;
    // Appends this source's walkable and obstacle triangles, in world space.
    virtual void Gather(const Scene& scene, NavGeometry& out) const = 0;
};

}  // namespace teller
