#include "platform/physics/BoxCollider.h"

#include <fmt/format.h>
#include "platform/di/ComponentRegistry.h"
#include "platform/physics/BulletMath.h"
#include "platform/reflect/FieldErrors.h"
#include "platform/scene/GameObject.h"

namespace teller {

TELLER_REGISTER_COMPONENT(BoxCollider);

namespace {
// Bullet cannot take flat boxes; a sheet is a millimetre thick.
constexpr float kMinHalfExtent = 0.0005f;

Vec3 HalfExtents(Vec3 size, Vec3 scale) {
    return glm::max(glm::abs(size * scale) * 0.5f, Vec3(kMinHalfExtent));
}
}  // namespace

void BoxCollider::Validate(FieldErrors& errors) const {
    // Beyond this the physics loses all precision; a world here is a few metres across.
    for (int i = 0; i < 3; ++i)
        if (!(size[i] >= 0 && size[i] <= kMaxSize)) {
            errors.Add("size", fmt::format("each axis must be from 0 to {}, found ({}, {}, {})",
                                           kMaxSize, size.x, size.y, size.z));
            return;
        }
}

void BoxCollider::Reflect(Fields& f) {
    Collider::Reflect(f);
    f("size", size);
}

void BoxCollider::AppendWorldTriangles(std::vector<Vec3>& out) const {
    const Transform& t = transform();
    const Vec3 scale = t.lossyScale();
    physics::AppendBox(out, t.position() + t.rotation() * (center * scale), t.rotation(),
                       HalfExtents(size, scale));
}

Collider::ShapeKey BoxCollider::shapeKey() const {
    return {{size.x, size.y, size.z}};
}

std::unique_ptr<btCollisionShape> BoxCollider::CreateShape(Vec3 scale) const {
    return std::make_unique<btBoxShape>(physics::ToBt(HalfExtents(size, scale)));
}

}  // namespace teller
