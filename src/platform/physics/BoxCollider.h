#pragma once
// BoxCollider: a box of `size` (local units, scaled by the object) around `center`.

#include "platform/physics/Collider.h"

namespace teller {

class BoxCollider : public Collider {
public:
    TELLER_COMPONENT(BoxCollider)
    static constexpr float kMaxSize = 10000;
    Vec3 size{1};

    void Reflect(Fields& f) override;
    void Validate(FieldErrors& errors) const override;
    void AppendWorldTriangles(std::vector<Vec3>& out) const override;
    ShapeKey shapeKey() const override;
    std::unique_ptr<btCollisionShape> CreateShape(Vec3 scale) const override;
};

}  // namespace teller
