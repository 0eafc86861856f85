/*
 * Turns the capsule's fields and the object's scale into final sizes in ScaledShape, which both
 * the triangle output and the Bullet shape use, so that the two agree.
 */
#include "platform/physics/CapsuleCollider.h"

#include "platform/di/ComponentRegistry.h"
#include "platform/physics/BulletMath.h"
#include "platform/scene/GameObject.h"

namespace teller {

TELLER_REGISTER_COMPONENT(CapsuleCollider);

void CapsuleCollider::Reflect(Fields& f) {
    Collider::Reflect(f);
    f("radius", radius);
    f("height", height);
    f("axis", axis);
}

// Axis 1, radius 0.5, height 2 and scale (1, 3, 2) give r = 0.5 * 2 = 1 and half = 2 * 3 * 0.5 - 1
// = 2, so 6 from end to end. An axis outside 0..2 counts as y.
CapsuleCollider::Scaled CapsuleCollider::ScaledShape(Vec3 scale) const {
    const int a = axis < 0 || axis > 2 ? 1 : axis;
    const Vec3 s = glm::abs(scale);
    const float across = std::max(s[(a + 1) % 3], s[(a + 2) % 3]);
    const float r = std::max(std::abs(radius) * across, 0.0005f);
    // A height shorter than the two caps leaves no straight part, and the capsule becomes a
    // sphere.
    const float half = std::max(std::abs(height) * s[a] * 0.5f - r, 0.0f);
    return {a, r, half};
}

void CapsuleCollider::AppendWorldTriangles(std::vector<Vec3>& out) const {
    const Transform& t = transform();
    const Vec3 scale = t.lossyScale();
    const Scaled c = ScaledShape(scale);
    Vec3 localAxis{0};
    localAxis[c.axis] = 1;
    physics::AppendCapsule(out, t.position() + t.rotation() * (center * scale),
                           t.rotation() * localAxis, c.radius, c.halfHeight);
}

Collider::ShapeKey CapsuleCollider::shapeKey() const {
    return {{radius, height, static_cast<float>(axis)}};
}

std::unique_ptr<btCollisionShape> CapsuleCollider::CreateShape(Vec3 scale) const {
    const Scaled c = ScaledShape(scale);
    // Bullet's height is the distance between the cap centres, without the caps.
    switch (c.axis) {
        case 0:
            return std::make_unique<btCapsuleShapeX>(c.radius, 2 * c.halfHeight);
        case 2:
            return std::make_unique<btCapsuleShapeZ>(c.radius, 2 * c.halfHeight);
        default:
            return std::make_unique<btCapsuleShape>(c.radius, 2 * c.halfHeight);
    }
}

}  // namespace teller
