#pragma once
// GrinderWithRotator: the grinding tool, steered over the card with the on-screen joystick.
//
// Spawned at the right tool spawn point for each visit. It flies to its spot on the table; from
// then on (`ReadyToUse`) its head spins, humming, and the joystick drives it across the table in
// world x (horizontal) and z (vertical). It takes `steerResponseTime` to come up to the stick's
// speed and heading, so it never jumps; releasing the stick stops it in the same physics step.
// Every piece of card its collider starts touching, also during its flights, breaks off: it is
// flung off the card's edge, with sparks and a crack where the disc bit. It flies back to the
// nearer tool spawn point and removes itself when the player ends grinding.
//
// Its collider sits on a layer that passes through the card's body (the scene's physics
// settings), so the disc glides over the card and reaches the pieces along every edge.

#include "platform/physics/PhysicsListeners.h"
#include "platform/runtime/Task.h"
#include "platform/scene/Component.h"

namespace teller {

class DataHolder;
class FeedbackPlayer;
class FloatingJoystick;
class Grindeable;
class Rigidbody;

class GrinderWithRotator : public Component, public CollisionListener {
public:
    TELLER_COMPONENT(GrinderWithRotator)

    void Construct(DataHolder& data, FloatingJoystick& joystick);
    void Reflect(Fields& f) override;

    Task<> MoveToSpotOnTableAsync();
    Task<> MoveToStartSpot();

    void OnCollisionEnter(const Collision& collision) override;

    bool ReadyToUse = false;

protected:
    void OnCreate() override;
    void FixedUpdate() override;

private:
    void Bite(Grindeable& piece, Vec3 away, Vec3 point);

    Ref<GameObject> rotator;
    float rotatingSpeed = 0;
    float moveSpeed = 0;
    float timeToFlyIn = 0;
    float steerResponseTime_ = 0;
    float chipFlySpeed_ = 0;
    float chipLiftSpeed_ = 0;
    Ref<FeedbackPlayer> spinFeedback_;
    Ref<FeedbackPlayer> biteFeedback_;
    Vec3 driveVelocity_{0};
    Rigidbody* rb = nullptr;
    DataHolder* data = nullptr;
    FloatingJoystick* joystick = nullptr;
};

}  // namespace teller
