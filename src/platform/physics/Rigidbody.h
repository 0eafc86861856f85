#pragma once
// Rigidbody: makes an object move under physics.
//
// The colliders on the same object give the body its shape (none: the body moves but touches
// nothing). A dynamic body falls (when `useGravity`), is pushed by contacts and writes its world
// pose back to the transform after every step. A kinematic body (`isKinematic`) is moved only by
// code or tweens through its transform or MovePosition; it pushes dynamic bodies it passes and
// reports contacts with them.
//
// Fields may be changed at any time by code; they take effect at the next physics step.
// Freeze flags hold a world axis of position or rotation still against every push. A dynamic
// body frozen on every axis meets only what can move (free dynamic and kinematic bodies): with
// other such bodies and static colliders it has no contacts, and reports none. Set free, it
// meets what it overlaps at once.
// Angular velocities are in degrees per second about world axes.

#include <optional>

#include "platform/base/Math.h"
#include "platform/scene/Component.h"

class btRigidBody;

namespace teller {

class PhysicsWorld;

enum class ForceMode {
    Force,           // newtons, over the next step
    Impulse,         // newton-seconds, at once
    VelocityChange,  // metres per second, at once, whatever the mass
};

class Rigidbody : public Component {
public:
    TELLER_COMPONENT(Rigidbody)

    float mass = 1;  // kilograms
    bool useGravity = true;
    bool isKinematic = false;
    bool freezePositionX = false;
    bool freezePositionY = false;
    bool freezePositionZ = false;
    bool freezeRotationX = false;
    bool freezeRotationY = false;
    bool freezeRotationZ = false;
    float linearDamping = 0;       // fraction of velocity lost per second, 0..1
    float angularDamping = 0.05f;  // fraction of angular velocity lost per second, 0..1

    void Reflect(Fields& f) override;

    void FreezeAll();
    void UnfreezeAll();
    // Every axis of position and rotation frozen.
    bool isFrozen() const;

    Vec3 velocity() const;
    void SetVelocity(Vec3 velocity);
    Vec3 angularVelocity() const;
    void SetAngularVelocity(Vec3 degreesPerSecond);
    void AddForce(Vec3 force, ForceMode mode = ForceMode::Force);

    // Moves the body to `target` (world) in the next physics step. A dynamic body is driven there
    // through its velocity for that one step, so a wall on the way stops it and the move leaves
    // no momentum behind; a kinematic body is carried there and pushes what it passes.
    void MovePosition(Vec3 target);

    // The body's world pose as of the last physics step (the transform's when not in a world).
    Vec3 position() const;
    Quat rotation() const;

    bool isSleeping() const;
    void WakeUp();
    bool isRegistered() const { return world_ != nullptr; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld;
    Vec3 linearFactor() const;
    Vec3 angularFactor() const;

    PhysicsWorld* world_ = nullptr;
    btRigidBody* body_ = nullptr;  // owned by the world; null while the body is rebuilt or absent
    std::optional<Vec3> moveTarget_;
    Vec3 pendingVelocity_{0};         // kept while there is no Bullet body
    Vec3 pendingAngularVelocity_{0};  // radians per second
};

}  // namespace teller
