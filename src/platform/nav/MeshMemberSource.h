#pragma once
// MeshMemberSource: navigation geometry from the render meshes of NavMeshMember objects.
//
// Takes every MeshFilter with a mesh on an active object governed by a NavMeshMember that is
// Walkable or Obstacle (see NavMeshMember.h), in world space.

#include "platform/nav/NavGeometrySource.h"

namespace teller {

class MeshMemberSource : public NavGeometrySource {
public:
    void Gather(const Scene& scene, NavGeometry& out) const override;
};

}  // namespace teller
