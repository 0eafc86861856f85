/*
 * Runs a note's flight as one coroutine: two tweens of equal length start together, and when the
 * movement ends the amount goes to the wallet display and the note is destroyed. The display must
 * have been set through Construct before the flight lands.
 */
#include "typing_reward/MoneyBehaviour.h"

#include "platform/di/ComponentRegistry.h"
#include "platform/reflect/FieldErrors.h"
#include "platform/runtime/Engine.h"
#include "platform/runtime/TweenSystem.h"
#include "platform/scene/Scene.h"
#include "typing_reward/WalletDisplayerUI.h"

namespace teller {

TELLER_REGISTER_COMPONENT(MoneyBehaviour);

void MoneyBehaviour::Construct(WalletDisplayerUI& display) {
    walletUI = &display;
}

void MoneyBehaviour::Validate(FieldErrors& errors) const {
    errors.RequireAtLeast("MoneyAmount", MoneyAmount, 0);
}

void MoneyBehaviour::Reflect(Fields& f) {
    f("MoneyAmount", MoneyAmount);
    f("timeToMove", timeToMove);
}

Task<> MoneyBehaviour::FlyAsync() {
    auto& tweens = engine().RequireSystem<TweenSystem>();
    tweens.Scale(transform(), Vec3(1), timeToMove);
    // The target is the local origin, so the note ends exactly on its parent wherever that stands.
    auto flight = tweens.MoveLocal(transform(), Vec3(0), timeToMove);
    co_await flight;
    walletUI->ReciveMoney(MoneyAmount);
    // Destruction comes last because the lines before it still use this component's fields.
    scene().Destroy(gameObject());
}

}  // namespace teller
