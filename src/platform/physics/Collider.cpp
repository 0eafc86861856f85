#include "platform/physics/Collider.h"

#include <cmath>

#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/GameObject.h"

namespace teller {

void Collider::Reflect(Fields& f) {
    f("center", center);
    f("isTrigger", isTrigger);
    f("layer", layer);
    f("walkable", walkable);
    f("friction", friction);
    f("restitution", restitution);
}

void Collider::OnEnable() {
    if (PhysicsWorld* world = PhysicsWorld::Of(*this))
        world->Register(*this);
}

void Collider::OnDisable() {
    if (world_)
        world_->Unregister(*this);
}

Rigidbody* Collider::attachedRigidbody() const {
    for (Rigidbody* body : gameObject().GetComponents<Rigidbody>())
        if (body->isRegistered())
            return body;
    return nullptr;
}

namespace physics {

Vec3 AbsScale(Vec3 scale) {
    return glm::abs(scale);
}

float MaxAbs(Vec3 v) {
    return std::max({std::abs(v.x), std::abs(v.y), std::abs(v.z)});
}

void AppendBox(std::vector<Vec3>& out, Vec3 worldCenter, const Quat& rotation, Vec3 h) {
    // Corner i has x, y, z at +h where bits 0, 1, 2 of i are set.
    Vec3 corner[8];
    for (int i = 0; i < 8; ++i) {
        const Vec3 local{(i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z};
        corner[i] = worldCenter + rotation * local;
    }
    // Each face as a quad a, b, c, d going round so that cross(b - a, c - a) points outwards.
    static constexpr int kFaces[6][4] = {
        {1, 3, 7, 5},  // +x
        {0, 4, 6, 2},  // -x
        {2, 6, 7, 3},  // +y
        {0, 1, 5, 4},  // -y
        {4, 5, 7, 6},  // +z
        {0, 2, 3, 1},  // -z
    };
    for (const auto& f : kFaces) {
        out.insert(out.end(), {corner[f[0]], corner[f[1]], corner[f[2]]});
        out.insert(out.end(), {corner[f[0]], corner[f[2]], corner[f[3]]});
    }
}

void AppendCapsule(std::vector<Vec3>& out, Vec3 worldCenter, Vec3 axis, float radius,
                   float halfHeight) {
    constexpr int kSegments = 8;  // around the axis
    constexpr int kRings = 4;     // from pole to pole, split at the equator between the two caps
    constexpr float kPi = 3.14159265358979f;
    axis = glm::normalize(axis);
    const Vec3 helper = std::abs(axis.y) < 0.9f ? Vec3(0, 1, 0) : Vec3(1, 0, 0);
    const Vec3 u = glm::normalize(glm::cross(helper, axis));
    const Vec3 v = glm::cross(axis, u);
    // Ring r at polar angle pi * r / kRings from the +axis pole; the upper half sits on the
    // upper cap and the lower half on the lower one, so the equator appears twice.
    auto point = [&](int ring, int segment, bool upper) {
        const float polar = kPi * static_cast<float>(ring) / kRings;
        const float around = 2 * kPi * static_cast<float>(segment) / kSegments;
        const Vec3 dir = axis * std::cos(polar) +
                         (u * std::cos(around) + v * std::sin(around)) * std::sin(polar);
        return worldCenter + axis * (upper ? halfHeight : -halfHeight) + dir * radius;
    };
    struct Band {
        int ring0, ring1;
        bool upper0, upper1;
    };
    std::vector<Band> bands;
    for (int r = 0; r < kRings / 2; ++r)
        bands.push_back({r, r + 1, true, true});
    if (halfHeight > 0)
        bands.push_back({kRings / 2, kRings / 2, true, false});
    for (int r = kRings / 2; r < kRings; ++r)
        bands.push_back({r, r + 1, false, false});
    for (const Band& b : bands) {
        for (int s = 0; s < kSegments; ++s) {
            const Vec3 a = point(b.ring0, s, b.upper0);
            const Vec3 bb = point(b.ring0, s + 1, b.upper0);
            const Vec3 c = point(b.ring1, s + 1, b.upper1);
            const Vec3 d = point(b.ring1, s, b.upper1);
            // Going down the axis and round in the u -> v direction; the poles collapse a side.
            if (glm::length(bb - a) > 1e-7f)
                out.insert(out.end(), {a, c, bb});
            if (glm::length(c - d) > 1e-7f)
                out.insert(out.end(), {a, d, c});
        }
    }
}

}  // namespace physics
}  // namespace teller
