/*
 * Walks the scene's active objects and sorts the world triangles of their solid colliders into
 * floor and obstacles. The tests that exclude a whole object climb its parents, so they wait until
 * one collider counts and then run once for that object.
 */
#include "platform/nav/ColliderSource.h"

#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/NavMeshMember.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/Scene.h"

namespace teller {

namespace {

bool MovesOrWalks(const GameObject& object) {
    for (const GameObject* o = &object; o; o = o->parent())
        if (o->GetComponent<Rigidbody>() || o->GetComponent<NavMeshAgent>())
            return true;
    return false;
}

}  // namespace

void ColliderSource::Gather(const Scene& scene, NavGeometry& out) const {
    scene.ForEachObject([&](GameObject& object) {
        if (!object.activeInHierarchy())
            return;
        bool checked = false;
        for (const Collider* collider : object.GetComponents<Collider>()) {
            if (!collider->enabled() || collider->isTrigger)
                continue;
            if (!checked) {
                // Both tests depend on the object alone, so a hit leaves the object with all its
                // colliders, before a single triangle was added.
                if (FindNavMeshMember(object) || MovesOrWalks(object))
                    return;
                checked = true;
            }
            collider->AppendWorldTriangles(collider->walkable ? out.walkable : out.obstacles);
        }
    });
}

}  // namespace teller
