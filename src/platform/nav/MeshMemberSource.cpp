/*
 * Walks the scene's active objects and adds their render meshes, in world space, to the list that
 * the governing NavMeshMember chooses. That member is looked up once per object, at its first
 * usable mesh filter.
 */
#include "platform/nav/MeshMemberSource.h"

#include "platform/nav/NavMeshMember.h"
#include "platform/scene/Scene.h"
#include "platform/world/Mesh.h"

namespace teller {

void MeshMemberSource::Gather(const Scene& scene, NavGeometry& out) const {
    scene.ForEachObject([&](GameObject& object) {
        if (!object.activeInHierarchy())
            return;
        const NavMeshMember* member = nullptr;
        for (const MeshFilter* filter : object.GetComponents<MeshFilter>()) {
            if (!filter->enabled() || !filter->mesh)
                continue;
            if (!member)
                member = FindNavMeshMember(object);
            // Returning drops the object's other filters too: the member, or the lack of one,
            // holds for all of them.
            if (!member || member->kind == NavMemberKind::Ignore)
                return;
            auto& triangles =
                member->kind == NavMemberKind::Walkable ? out.walkable : out.obstacles;
            AppendMesh(triangles, *filter->mesh, object.transform().LocalToWorld());
        }
    });
}

}  // namespace teller
