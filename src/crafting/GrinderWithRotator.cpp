/*
 * Flies the tool in, steers it by joystick in physics steps and breaks off the pieces it touches.
 * ReadyToUse is the switch between the two ways of moving: while it is false a tween owns the
 * position and FixedUpdate does nothing, and once it is true the joystick drives the body.
 * Collisions are handled in both states. MoveToStartSpot ends the tool's life, so a later visit
 * needs a new one.
 */
#include "crafting/GrinderWithRotator.h"

#include <algorithm>

#include "core/DataHolder.h"
#include "crafting/CreditCardBehaviour.h"
#include "crafting/Grindeable.h"
#include "platform/di/ComponentRegistry.h"
#include "platform/feedback/FeedbackPlayer.h"
#include "platform/physics/Rigidbody.h"
#include "platform/runtime/Engine.h"
#include "platform/runtime/TweenSystem.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/ui/FloatingJoystick.h"

namespace teller {

TELLER_REGISTER_COMPONENT(GrinderWithRotator);

void GrinderWithRotator::Construct(DataHolder& dataHolder, FloatingJoystick& stick) {
    data = &dataHolder;
    joystick = &stick;
}

void GrinderWithRotator::Reflect(Fields& f) {
    f("ReadyToUse", ReadyToUse);
    f("rotator", rotator);
    f("rotatingSpeed", rotatingSpeed);
    f("moveSpeed", moveSpeed);
    f("timeToFlyIn", timeToFlyIn);
    f("steerResponseTime", steerResponseTime_);
    f("chipFlySpeed", chipFlySpeed_);
    f("chipLiftSpeed", chipLiftSpeed_);
    f("spinFeedback", spinFeedback_);
    f("biteFeedback", biteFeedback_);
}

void GrinderWithRotator::OnCreate() {
    rb = gameObject().GetComponent<Rigidbody>();
}

Task<> GrinderWithRotator::MoveToSpotOnTableAsync() {
    const Tween flight = engine().RequireSystem<TweenSystem>().Move(
        transform(), data->GrinderSpotOnTable->transform().position(), timeToFlyIn);
    co_await flight.Await(DestroyToken());
    // Gravity and steering wait for the end of the flight, so neither pulls against the tween.
    if (rb)
        rb->useGravity = true;
    ReadyToUse = true;
    if (spinFeedback_)
        spinFeedback_->Play();
}

Task<> GrinderWithRotator::MoveToStartSpot() {
    // The sign of world x picks the side: from x = 0.3 the tool leaves to the right, from 0 or
    // -0.3 to the left.
    const Ref<GameObject>& spot =
        transform().position().x > 0 ? data->rightToolSpawnPoint : data->leftToolSpawnPoint;
    if (rb) {
        rb->useGravity = false;
        rb->SetVelocity(Vec3(0));
    }
    // Cleared before the flight starts, or FixedUpdate would go on moving the body while the tween
    // carries it.
    ReadyToUse = false;
    driveVelocity_ = Vec3(0);
    if (spinFeedback_)
        spinFeedback_->Stop();
    const Tween flight = engine().RequireSystem<TweenSystem>().Move(
        transform(), spot->transform().position(), timeToFlyIn);
    co_await flight.Await(DestroyToken());
    // Removed at the end of this frame; whoever waits for the flight goes on now.
    scene().Destroy(gameObject());
}

void GrinderWithRotator::FixedUpdate() {
    if (!ReadyToUse)
        return;
    const float dt = engine().time().fixedDeltaTime();
    if (rotator) {
        Transform& head = rotator->transform();
        // The turn is scaled by the step: rotatingSpeed 8 and a step of 0.02 s give an angle of 45
        // * 8 * 0.02 = 7.2. Multiplied on the right, it turns the head about its own up axis,
        // however the head is tilted.
        head.SetLocalRotation(head.localRotation() *
                              math::AngleAxis(45 * rotatingSpeed * dt, math::kUp));
    }
    if (!rb)
        return;
    const float v = joystick->Vertical();
    const float h = joystick->Horizontal();
    if (v != 0 || h != 0) {
        // The drive eases towards the stick's velocity: a push or a turn takes a moment.
        const Vec3 wanted = Vec3(h, 0, v) * moveSpeed;
        // The share of the remaining gap closed in this step. With dt 0.02 and a response time of
        // 0.1 it is 0.2, so a drive from rest towards 5 goes 1, 1.8, 2.44. The cap of 1 prevents
        // overshoot when the response time is shorter than a step; a response time of 0 follows
        // the stick at once.
        const float share = steerResponseTime_ > 0 ? std::min(1.0f, dt / steerResponseTime_) : 1;
        driveVelocity_ += (wanted - driveVelocity_) * share;
        rb->MovePosition(rb->position() + driveVelocity_ * dt);
    } else {
        // Forgotten on release, so the next push eases in from rest and not from the old drive.
        driveVelocity_ = Vec3(0);
        rb->SetVelocity(Vec3(0));
    }
}

void GrinderWithRotator::OnCollisionEnter(const Collision& collision) {
    Grindeable* piece = collision.gameObject.GetComponent<Grindeable>();
    if (piece && !piece->isGrinded) {
        // Outwards from the card's middle (the disc's, without a card), taken while attached.
        const CreditCardBehaviour* card = piece->card();
        const Vec3 from = card ? card->transform().position() : transform().position();
        Vec3 away = piece->transform().position() - from;
        piece->BeGrinded();
        away.y = 0;
        // Comes after BeGrinded, which has unfrozen the body, so the velocity set in Bite can move
        // it.
        Bite(*piece, away, collision.point);
    }
}

void GrinderWithRotator::Bite(Grindeable& piece, Vec3 away, Vec3 point) {
    // The piece flies off the card's edge, and a little up.
    if (auto* body = piece.gameObject().GetComponent<Rigidbody>()) {
        const float length = glm::length(away);
        // Only the direction counts: (3, 0, 4) has length 5 and becomes (0.6, 0, 0.8). A piece
        // almost at the middle has no usable direction, so it gets the lift alone instead of a
        // division by nearly zero.
        away = length > 1e-4f ? away / length : Vec3(0);
        body->SetVelocity(away * chipFlySpeed_ + Vec3(0, chipLiftSpeed_, 0));
    }
    if (FeedbackPlayer* bite = biteFeedback_.Get()) {
        bite->transform().SetPosition(point);
        bite->Play();
    }
}

}  // namespace teller
