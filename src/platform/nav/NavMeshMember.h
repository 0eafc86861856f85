#pragma once
// NavMeshMember: marks an object's render meshes as navigation geometry.
//
// Every MeshFilter on the object and below it (down to the next NavMeshMember) goes into the
// navigation mesh as walkable floor or as an obstacle, even without any collider. Colliders on
// those objects are then left out, so nothing counts twice; `Ignore` leaves the whole branch
// out of the build (characters, props that are moved around).

#include "platform/scene/Component.h"

namespace teller {

enum class NavMemberKind { Walkable, Obstacle, Ignore };

}  // namespace teller

TELLER_ENUM(teller::NavMemberKind, "Walkable", "Obstacle", "Ignore");

namespace teller {

class NavMeshMember : public Component {
public:
    TELLER_COMPONENT(NavMeshMember)

    NavMemberKind kind = NavMemberKind::Obstacle;

    void Reflect(Fields& f) override { f("kind", kind); }
};

// The member that governs an object: its own or its nearest ancestor's, active and enabled.
// Null when there is none.
const NavMeshMember* FindNavMeshMember(const GameObject& object);

}  // namespace teller
