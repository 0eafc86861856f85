#pragma once
// Collider: the shape of an object in the physics world (base of the shape components).
//
// BoxCollider, SphereCollider, CapsuleCollider and MeshCollider derive from it. A collider on an
// object that has a Rigidbody is part of that body (several colliders make one compound body);
// without a Rigidbody it is static, and follows its transform when code moves it. A trigger
// (`isTrigger`) never pushes anything: it reports OnTriggerEnter/Exit (PhysicsListeners.h).
// Triggers and mesh colliders are never part of a body's compound shape: they follow their
// object's pose as separate shapes.
//
// The object's world scale applies to the shape. Fields changed by code (size, layer, trigger...)
// take effect at the next physics step.
//
// `layer` (0..31) picks the row of the world's collision matrix; all colliders of one body should
// share a layer (the first one's is used). `walkable` marks floors for the navigation builder,
// which reads every collider's AppendWorldTriangles.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/scene/Component.h"

class btCollisionShape;

namespace teller {

class PhysicsWorld;
class Rigidbody;

class Collider : public Component {
public:
    Vec3 center{0};  // local offset of the shape from the object's origin
    bool isTrigger = false;
    int layer = 0;
    bool walkable = false;
    float friction = 0.5f;
    float restitution = 0;

    void Reflect(Fields& f) override;

    // Appends the shape's world-space triangles, three points each, wound so that
    // cross(b - a, c - a) points out of the shape. Boxes give 12 triangles; spheres and capsules
    // a coarse approximation.
    virtual void AppendWorldTriangles(std::vector<Vec3>& out) const = 0;

    // The Rigidbody on the same object when it is in the world, else null.
    Rigidbody* attachedRigidbody() const;
    // In a physics world now (enabled, active, and the engine has a PhysicsWorld).
    bool isRegistered() const { return world_ != nullptr; }

    // What the shape is built from; the world rebuilds the shape when this changes.
    struct ShapeKey {
        std::array<float, 8> values{};
        const void* source = nullptr;
        bool operator==(const ShapeKey&) const = default;
    };
    virtual ShapeKey shapeKey() const = 0;
    // Builds the shape for the given world scale, without the center offset; null for an empty one.
    virtual std::unique_ptr<btCollisionShape> CreateShape(Vec3 scale) const = 0;
    // Whether the shape may be part of a moving body's compound.
    virtual bool canBePartOfBody() const { return true; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld;
    PhysicsWorld* world_ = nullptr;
    std::uint64_t id_ = 0;          // the world's serial number for this collider, fixed once given
    std::uint32_t generation_ = 0;  // grows at each registration
};

namespace physics {
// World-space helpers shared by the shapes' triangle output.
Vec3 AbsScale(Vec3 scale);
float MaxAbs(Vec3 v);
void AppendBox(std::vector<Vec3>& out, Vec3 worldCenter, const Quat& rotation, Vec3 halfExtents);
// A coarse capsule along `axis` (unit, world); halfHeight is of the straight part. A sphere when
// halfHeight is 0.
void AppendCapsule(std::vector<Vec3>& out, Vec3 worldCenter, Vec3 axis, float radius,
                   float halfHeight);
}  // namespace physics

}  // namespace teller
