/*
 * Shows the wallet's amount and pays rewards into it as flying notes. GiveReward turns the grade
 * into a number of notes, SpawnMoney creates them at intervals with a share each, and ReciveMoney
 * adds a share to the wallet and shakes the display. The label is not touched by the payment
 * itself: it follows the wallet's change event. Money therefore counts only once it reaches
 * ReciveMoney, not when GiveReward completes.
 */
#include "typing_reward/WalletDisplayerUI.h"

#include <stdexcept>
#include <string>

#include "core/SpawnFactory.h"
#include "core/Wallet.h"
#include "platform/di/ComponentRegistry.h"
#include "platform/runtime/Awaiters.h"
#include "platform/runtime/Engine.h"
#include "platform/runtime/TweenSystem.h"
#include "platform/scene/TemplateChecks.h"
#include "typing_reward/MoneyBehaviour.h"

namespace teller {

TELLER_REGISTER_COMPONENT(WalletDisplayerUI);

void WalletDisplayerUI::Construct(SpawnFactory& spawnFactory, Wallet& playerWallet) {
    factory = &spawnFactory;
    wallet = &playerWallet;
    onMoneyChanged_ =
        wallet->MoneyAmountChangedEvent.Add([this](int value) { UpdateMoney(value); });
}

void WalletDisplayerUI::Validate(FieldErrors& errors) const {
    UIHandlerBase::Validate(errors);
    RequireComponentOn<MoneyBehaviour>(errors, "moneyTemplate", moneyTemplate);
}

void WalletDisplayerUI::Reflect(Fields& f) {
    UIHandlerBase::Reflect(f);
    f("moneyLabel", moneyLabel);
    f("moneyTemplate", moneyTemplate);
    f("origin", origin);
    f("targetParent", targetParent);
    f("timeToMove", timeToMove);
    f("loopsIfBad", loopsIfBad);
    f("loopsIfMedium", loopsIfMedium);
    f("loopsIfGood", loopsIfGood);
    f("noteLandedFeedback", noteLandedFeedback_);
}

void WalletDisplayerUI::OnCreate() {
    // Taken at creation, before ReciveMoney can start a shake, so it holds the undisturbed scale
    // that each later shake is reset to.
    restScale_ = transform().localScale();
    // Reading the amount loads the wallet from the store if nothing has yet.
    UpdateMoney(wallet->Money());
}

Task<> WalletDisplayerUI::Emerge() {
    co_await EmergeWithScale();
}

Task<> WalletDisplayerUI::Dissappear() {
    co_await DisappearWithScale();
}

// The grade decides only how many notes fly; the total stays the reward. A grade set to zero notes
// spawns none, and so credits nothing.
Task<> WalletDisplayerUI::GiveReward(Result result, int reward) {
    int notes = 0;
    switch (result) {
        case Result::Bad:
            notes = loopsIfBad;
            break;
        case Result::Medium:
            notes = loopsIfMedium;
            break;
        case Result::Good:
            notes = loopsIfGood;
            break;
        case Result::NoResult:
            throw std::invalid_argument("Incorrect result");
    }
    co_await SpawnMoney(notes, reward);
}

int WalletDisplayerUI::ShareOf(int note, int amount, int reward) {
    // Keeps the division below from dividing by zero.
    if (amount <= 0)
        return 0;
    const int share = reward / amount;
    // Integer division rounds down, and the last note makes up the difference: 100 over 3 notes
    // gives 33, 33 and 34, while 2 over 5 gives four notes of 0 and one of 2.
    return note == amount - 1 ? reward - share * (amount - 1) : share;
}

Task<> WalletDisplayerUI::SpawnMoney(int amount, int reward) {
    for (int note = 0; note < amount; ++note) {
        MoneyBehaviour& money = factory->CreateObject<MoneyBehaviour>(
            moneyTemplate, origin->transform().position(), math::kIdentity, targetParent.Get());
        money.MoneyAmount = ShareOf(note, amount, reward);
        // Spaces the notes by half of timeToMove: at 1 second, three notes leave at about 0, 0.5
        // and 1 second.
        co_await Delay(timeToMove * 0.5f);
    }
}

void WalletDisplayerUI::ReciveMoney(int amount) {
    wallet->AddMoney(amount);
    if (noteLandedFeedback_)
        noteLandedFeedback_->Play();
    // The previous note's shake ends first, back at rest: a shake ends on the scale it began at.
    shake_.Kill();
    transform().SetLocalScale(restScale_);
    shake_ =
        engine().RequireSystem<TweenSystem>().ShakeScale(transform(), 0.5f, 1.0f, 10, 90.0f, true);
}

void WalletDisplayerUI::UpdateMoney(int newValue) {
    if (moneyLabel)
        moneyLabel->text = std::to_string(newValue);
}

}  // namespace teller
