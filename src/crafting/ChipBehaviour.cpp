#include "crafting/ChipBehaviour.h"

#include "crafting/ChipStage.h"
#include "crafting/CreditCardBehaviour.h"
#include "platform/di/ComponentRegistry.h"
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
    f("canMove", canMove);
}

void ChipBehaviour::OnStageFinish() {
    canMove = false;
    stageFinished = true;
    // From now on the chip rides on the card through its later flights.
    if (rb)
        rb->isKinematic = true;
}

Task<> ChipBehaviour::MoveToStartPosition(CreditCardBehaviour& creditCard) {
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
    const float v = joystick->Vertical();
    const float h = joystick->Horizontal();
    if (v != 0 || h != 0)
        rb->MovePosition(rb->position() + Vec3(h, 0, v) * moveSpeed * engine().time().deltaTime());
}

}  // namespace teller
