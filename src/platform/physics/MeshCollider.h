#pragma once
// MeshCollider: the triangles of the MeshFilter mesh on the same object, as a static surface.
//
// It never moves under physics: on an object with a Rigidbody it follows the object's pose like
// a static collider moved by code and does not touch that body. Bodies collide with its
// triangles only, so an object wholly inside a closed mesh touches nothing.

#include "platform/physics/Collider.h"

namespace teller {

struct Mesh;

class MeshCollider : public Collider {
public:
    TELLER_COMPONENT(MeshCollider)

    void AppendWorldTriangles(std::vector<Vec3>& out) const override;
    ShapeKey shapeKey() const override;
    std::unique_ptr<btCollisionShape> CreateShape(Vec3 scale) const override;
    bool canBePartOfBody() const override { return false; }

private:
    const Mesh* mesh() const;
};

}  // namespace teller
