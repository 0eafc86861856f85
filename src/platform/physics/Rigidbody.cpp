/*
 * Keeps a body's authored settings and passes velocity, force and wake calls to its Bullet body
 * while it has one. Without one, velocities are held in pending fields, in radians for spin, and
 * poses come from the transform. Enabling joins the physics world and disabling leaves it.
 */
#include "platform/physics/Rigidbody.h"

#include "platform/di/ComponentRegistry.h"
#include "platform/physics/BulletMath.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/GameObject.h"

namespace teller {

TELLER_REGISTER_COMPONENT(Rigidbody);

using physics::FromBt;
using physics::ToBt;

namespace {
constexpr float kDegreesPerRadian = 57.29577951308232f;
}

void Rigidbody::Reflect(Fields& f) {
    f("mass", mass);
    f("useGravity", useGravity);
    f("isKinematic", isKinematic);
    f("freezePositionX", freezePositionX);
    f("freezePositionY", freezePositionY);
    f("freezePositionZ", freezePositionZ);
    f("freezeRotationX", freezeRotationX);
    f("freezeRotationY", freezeRotationY);
    f("freezeRotationZ", freezeRotationZ);
    f("linearDamping", linearDamping);
    f("angularDamping", angularDamping);
}

bool Rigidbody::isFrozen() const {
    return freezePositionX && freezePositionY && freezePositionZ && freezeRotationX &&
           freezeRotationY && freezeRotationZ;
}

void Rigidbody::FreezeAll() {
    freezePositionX = freezePositionY = freezePositionZ = true;
    freezeRotationX = freezeRotationY = freezeRotationZ = true;
}

void Rigidbody::UnfreezeAll() {
    freezePositionX = freezePositionY = freezePositionZ = false;
    freezeRotationX = freezeRotationY = freezeRotationZ = false;
}

// A frozen axis gives 0 and a free one 1, for multiplying: with only Y frozen, a velocity of (2,
// 5, 0) becomes (2, 0, 0).
Vec3 Rigidbody::linearFactor() const {
    return {freezePositionX ? 0.0f : 1.0f, freezePositionY ? 0.0f : 1.0f,
            freezePositionZ ? 0.0f : 1.0f};
}

Vec3 Rigidbody::angularFactor() const {
    return {freezeRotationX ? 0.0f : 1.0f, freezeRotationY ? 0.0f : 1.0f,
            freezeRotationZ ? 0.0f : 1.0f};
}

Vec3 Rigidbody::velocity() const {
    return body_ ? FromBt(body_->getLinearVelocity()) : pendingVelocity_;
}

void Rigidbody::SetVelocity(Vec3 v) {
    v *= linearFactor();
    // Stored before the body check, so a velocity set while there is no body is still returned by
    // velocity().
    pendingVelocity_ = v;
    if (body_ && !body_->isStaticOrKinematicObject()) {
        body_->setLinearVelocity(ToBt(v));
        // Setting a velocity does not wake a sleeping Bullet body, which would otherwise stay
        // where it is.
        body_->activate(true);
    }
}

Vec3 Rigidbody::angularVelocity() const {
    const Vec3 radians = body_ ? FromBt(body_->getAngularVelocity()) : pendingAngularVelocity_;
    return radians * kDegreesPerRadian;
}

void Rigidbody::SetAngularVelocity(Vec3 degreesPerSecond) {
    // Callers use degrees and Bullet radians: 90 degrees per second is stored as about 1.571, and
    // angularVelocity() converts back.
    const Vec3 w = degreesPerSecond / kDegreesPerRadian * angularFactor();
    pendingAngularVelocity_ = w;
    if (body_ && !body_->isStaticOrKinematicObject()) {
        body_->setAngularVelocity(ToBt(w));
        body_->activate(true);
    }
}

void Rigidbody::AddForce(Vec3 force, ForceMode mode) {
    // Unlike a velocity, a force is not kept for later: without a dynamic body it is dropped.
    if (!body_ || body_->isStaticOrKinematicObject())
        return;
    switch (mode) {
        case ForceMode::Force:
            // Builds up until the next simulation step, where its effect depends on mass and dt;
            // an impulse changes the velocity at once, by its size divided by the mass.
            body_->applyCentralForce(ToBt(force));
            break;
        case ForceMode::Impulse:
            body_->applyCentralImpulse(ToBt(force));
            break;
        case ForceMode::VelocityChange:
            // Bullet applies the body's linear factor to forces and impulses but not to a velocity
            // set directly, so frozen axes are masked here.
            body_->setLinearVelocity(body_->getLinearVelocity() + ToBt(force * linearFactor()));
            break;
    }
    body_->activate(true);
}

void Rigidbody::MovePosition(Vec3 target) {
    // Nothing moves yet; the target waits for the world's step, and a later call before then
    // replaces it.
    moveTarget_ = target;
}

Vec3 Rigidbody::position() const {
    // With a body this is the simulation's pose, which can differ from a transform moved by code
    // until the next step.
    return body_ ? FromBt(body_->getWorldTransform().getOrigin()) : transform().position();
}

Quat Rigidbody::rotation() const {
    return body_ ? FromBt(body_->getWorldTransform().getRotation()) : transform().rotation();
}

bool Rigidbody::isSleeping() const {
    return body_ && body_->getActivationState() == ISLAND_SLEEPING;
}

void Rigidbody::WakeUp() {
    if (body_)
        body_->activate(true);
}

void Rigidbody::OnEnable() {
    if (PhysicsWorld* world = PhysicsWorld::Of(*this))
        world->Register(*this);
}

void Rigidbody::OnDisable() {
    // Uses the stored world instead of a new lookup through the scene, and does nothing when there
    // is none.
    if (world_)
        world_->Unregister(*this);
}

}  // namespace teller
