#pragma once
// ColliderSource: navigation geometry from the scene's static colliders.
//
// Every enabled collider on an active object adds its world triangles, as floor when it is
// `walkable` and as an obstacle otherwise. Left out: triggers; colliders of objects that a
// Rigidbody carries (the object or an ancestor has one: doors, cards and tools move, so they
// belong to no fixed mesh); colliders of agents and what they carry; and colliders of objects
// governed by a NavMeshMember, whose render meshes count instead.

#include "platform/nav/NavGeometrySource.h"

namespace teller {

class ColliderSource : public NavGeometrySource {
public:
    void Gather(const Scene& scene, NavGeometry& out) const override;
};

}  // namespace teller
