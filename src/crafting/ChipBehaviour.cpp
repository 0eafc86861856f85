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
    f("landingTime", landingTime);
    f("rb", rb);
    f("snapDistance", snapDistance);
    f("snapTime", snapTime);
    f("snapFeedback", snapFeedback);
    f("slideFeedback", slideFeedback);
    f("canMove", canMove);
    f("snapped", snapped);
}

void ChipBehaviour::OnStageFinish() {
    canMove = false;
    stageFinished = true;
    Slide(false);
    // From now on the chip rides on the card through its later flights.
    if (rb)
        rb->isKinematic = true;
}

Task<> ChipBehaviour::MoveToStartPosition(CreditCardBehaviour& creditCard) {
    card = Ref<CreditCardBehaviour>(&creditCard);
    const int count = static_cast<int>(creditCard.ChipStartPoints.size());
    const int i = engine().random().Range(0, count);
    const Vec3 target = creditCard.ChipStartPoints.at(i)->transform().position();
    const Tween landing =
        engine().RequireSystem<TweenSystem>().Move(transform(), target, landingTime);
    co_await landing.Await(DestroyToken());
    // A landing that ends after the stage did leaves the chip still and the barrier off.
    if (stageFinished)
        co_return;
    creditCard.TurnOnBarrier();
    canMove = true;
}

void ChipBehaviour::FixedUpdate() {
    if (!canMove || !rb)
        return;
    if (const CreditCardBehaviour* c = card.Get(); c && c->ChipSlot) {
        const Vec3 slot = c->ChipSlot->transform().position();
        const Vec3 at = rb->position();
        if (glm::length(Vec2(slot.x - at.x, slot.z - at.z)) <= snapDistance) {
            SnapAsync(slot).Forget();
            return;
        }
    }
    const float v = joystick->Vertical();
    const float h = joystick->Horizontal();
    const bool pushed = v != 0 || h != 0;
    if (pushed)
        rb->MovePosition(rb->position() + Vec3(h, 0, v) * moveSpeed * engine().time().deltaTime());
    Slide(pushed);
}

void ChipBehaviour::Slide(bool sliding) {
    FeedbackPlayer* sound = slideFeedback.Get();
    if (!sound)
        return;
    if (sliding && !sound->isPlaying())
        sound->Play();
    else if (!sliding && sound->isPlaying())
        sound->Stop();
}

Task<> ChipBehaviour::SnapAsync(Vec3 slot) {
    canMove = false;
    snapped = true;
    Slide(false);
    if (rb) {
        rb->SetVelocity(Vec3(0));
        rb->isKinematic = true;  // seated: nothing pushes it out again
    }
    // It glides over the card's face: only x and z change.
    const Vec3 target(slot.x, transform().position().y, slot.z);
    const Tween glide = engine().RequireSystem<TweenSystem>().Move(transform(), target, snapTime);
    co_await glide.Await(DestroyToken());
    if (snapFeedback)
        snapFeedback->Play();
    chipStage->OnChipSnapped();
}

}  // namespace teller
