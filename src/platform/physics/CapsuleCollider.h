#pragma once
// CapsuleCollider: a capsule around `center` along a local axis (0 = x, 1 = y, 2 = z), `height`
// from end to end including the round caps. The scale along the axis stretches the height, the
// larger of the other two the radius.

#include "platform/physics/Collider.h"

namespace teller {

class CapsuleCollider : public Collider {
public:
    TELLER_COMPONENT(CapsuleCollider)
    float radius = 0.5f;
    float height = 2;
    int axis = 1;

    void Reflect(Fields& f) override;
    void AppendWorldTriangles(std::vector<Vec3>& out) const override;
    ShapeKey shapeKey() const override;
    std::unique_ptr<btCollisionShape> CreateShape(Vec3 scale) const override;

private:
    struct Scaled {
        int axis;
        float radius;
        float halfHeight;  // of the straight part between the caps
    };
    Scaled ScaledShape(Vec3 scale) const;
};

}  // namespace teller
