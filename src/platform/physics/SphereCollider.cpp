/*
 * Gives a collider its sphere, once as a Bullet shape and once as world triangles, both sized by
 * ScaledRadius so that they agree.
 */
#include "platform/physics/SphereCollider.h"

#include "platform/di/ComponentRegistry.h"
#include "platform/physics/BulletMath.h"
#include "platform/scene/GameObject.h"

namespace teller {

TELLER_REGISTER_COMPONENT(SphereCollider);

namespace {
constexpr float kMinRadius = 0.0005f;
// A sphere cannot stretch per axis, so the largest scale counts: radius 0.5 at scale (1, 2, -3)
// gives 1.5, and radius 0 gives 0.0005.
float ScaledRadius(float radius, Vec3 scale) {
    return std::max(std::abs(radius) * physics::MaxAbs(scale), kMinRadius);
}
}  // namespace

void SphereCollider::Reflect(Fields& f) {
    Collider::Reflect(f);
    f("radius", radius);
}

void SphereCollider::AppendWorldTriangles(std::vector<Vec3>& out) const {
    const Transform& t = transform();
    const Vec3 scale = t.lossyScale();
    physics::AppendCapsule(out, t.position() + t.rotation() * (center * scale), t.up(),
                           ScaledRadius(radius, scale), 0);
}

Collider::ShapeKey SphereCollider::shapeKey() const {
    return {{radius}};
}

std::unique_ptr<btCollisionShape> SphereCollider::CreateShape(Vec3 scale) const {
    return std::make_unique<btSphereShape>(ScaledRadius(radius, scale));
}

}  // namespace teller
