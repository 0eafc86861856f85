#pragma once
// SphereCollider: a sphere of `radius` around `center`; the object's largest scale axis scales it.

#include "platform/physics/Collider.h"

namespace teller {

class SphereCollider : public Collider {
public:
    TELLER_COMPONENT(SphereCollider)
    float radius = 0.5f;

    void Reflect(Fields& f) override;
    void AppendWorldTriangles(std::vector<Vec3>& out) const override;
    ShapeKey shapeKey() const override;
    std::unique_ptr<btCollisionShape> CreateShape(Vec3 scale) const override;
};

}  // namespace teller
