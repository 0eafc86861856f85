/*
 * Finds the member that governs an object by climbing from the object through its parents; a
 * disabled member is passed over, not a stop.
 */
#include "platform/nav/NavMeshMember.h"

#include "platform/di/ComponentRegistry.h"
#include "platform/scene/GameObject.h"

namespace teller {

TELLER_REGISTER_COMPONENT(NavMeshMember);

const NavMeshMember* FindNavMeshMember(const GameObject& object) {
    for (const GameObject* o = &object; o; o = o->parent())
        if (const auto* member = o->GetComponent<NavMeshMember>(); member && member->enabled())
            return member;
    return nullptr;
}

}  // namespace teller
