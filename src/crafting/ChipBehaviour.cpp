/*
 * Takes a chip through landing, steering and snapping, with `canMove` as the gate between them.
 * The landing glide opens the gate, physics steps act only while it is open, and a snap or the end
 * of the stage closes it. During landing and snapping a tween drives the transform; in between,
 * the joystick drives the rigid body.
 */
#include "crafting/ChipBehaviour.h"

#include "crafting/ChipStage.h"
#include "crafting/CreditCardBehaviour.h"
#include "platform/di/ComponentRegistry.h"
#include "platform/feedback/FeedbackPlayer.h"
#include "platform/physics/Rigidbody.h"
#include "platform/runtime/Engine.h"
#include "platform/runtime/TweenSystem.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/FloatingJoystick.h"

namespace teller {

TELLER_REGISTER_COMPONENT(ChipBehaviour);

void ChipBehaviour::Construct(FloatingJoystick& stick, ChipStage& stage) {
    joystick = &stick;
    chipStage = &stage;
    onFinish_ = chipStage->FinishChipStageEvent.Add([this] { OnStageFinish(); });
}

void ChipBehaviour::Reflect(Fields& f) {
    f("moveSpeed", moveSpeed);
    f("landingTime", landingTime_);
    f("rb", rb);
    f("snapDistance", snapDistance_);
    f("snapTime", snapTime_);
    f("snapFeedback", snapFeedback_);
    f("slideFeedback", slideFeedback_);
    f("canMove", canMove);
    f("snapped", snapped_);
}

void ChipBehaviour::OnStageFinish() {
    canMove = false;
    // `canMove` is also false before the landing ends, so it can't tell a landing still under way
    // that the stage is over. This flag can.
    stageFinished_ = true;
    Slide(false);
    // From now on the chip rides on the card through its later flights.
    if (rb)
        rb->isKinematic = true;
}

Task<> ChipBehaviour::MoveToStartPosition(CreditCardBehaviour& creditCard) {
    card_ = Ref<CreditCardBehaviour>(&creditCard);
    const int count = static_cast<int>(creditCard.ChipStartPoints.size());
    const int i = engine().random().Range(0, count);
    // The target is read once, so the card must already be at rest. An empty list would make `at`
    // throw; the card's Validate reports that case.
    const Vec3 target = creditCard.ChipStartPoints.at(i)->transform().position();
    const Tween landing =
        engine().RequireSystem<TweenSystem>().Move(transform(), target, landingTime_);
    co_await landing.Await(DestroyToken());
    // A landing that ends after the stage did leaves the chip still and the barrier off.
    if (stageFinished_)
        co_return;
    creditCard.TurnOnBarrier();
    canMove = true;
}

void ChipBehaviour::FixedUpdate() {
    if (!canMove || !rb)
        return;
    if (const CreditCardBehaviour* c = card_.Get(); c && c->chipSlot) {
        const Vec3 slot = c->chipSlot->transform().position();
        const Vec3 at = rb->position();
        // Height is left out of the distance. An offset of 3 in x and 4 in z gives 5, which still
        // snaps at a `snapDistance_` of 5.
        if (glm::length(Vec2(slot.x - at.x, slot.z - at.z)) <= snapDistance_) {
            SnapAsync(slot).Forget();
            // Leaving here keeps the stick from moving the body in the step that starts the snap.
            return;
        }
    }
    const float v = joystick->Vertical();
    const float h = joystick->Horizontal();
    const bool pushed = v != 0 || h != 0;
    if (pushed)
        rb->MovePosition(rb->position() + Vec3(h, 0, v) * moveSpeed * engine().time().deltaTime());
    // Called with false too, so that letting go of the stick silences the scrape.
    Slide(pushed);
}

// Acts only on a change, so FixedUpdate can call it on each step without restarting a sound that
// is already playing.
void ChipBehaviour::Slide(bool sliding) {
    FeedbackPlayer* sound = slideFeedback_.Get();
    if (!sound)
        return;
    if (sliding && !sound->isPlaying())
        sound->Play();
    else if (!sliding && sound->isPlaying())
        sound->Stop();
}

Task<> ChipBehaviour::SnapAsync(Vec3 slot) {
    canMove = false;
    // Set before the glide, so `isSnapped` is already true while the chip is still moving; the
    // stage hears of it only after the glide.
    snapped_ = true;
    Slide(false);
    if (rb) {
        rb->SetVelocity(Vec3(0));
        rb->isKinematic = true;  // seated: nothing pushes it out again
    }
    // It glides over the card's face: only x and z change.
    const Vec3 target(slot.x, transform().position().y, slot.z);
    const Tween glide = engine().RequireSystem<TweenSystem>().Move(transform(), target, snapTime_);
    co_await glide.Await(DestroyToken());
    if (snapFeedback_)
        snapFeedback_->Play();
    chipStage->OnChipSnapped();
}

}  // namespace teller
