#include "typing_reward/RewardPanels.h"

#include <string>
#include <vector>

#include "core/StageSwitcher.h"
#include "platform/di/ComponentRegistry.h"
#include "platform/runtime/Awaiters.h"
#include "typing_reward/RewardStage.h"
#include "typing_reward/WalletDisplayerUI.h"

namespace teller {

TELLER_REGISTER_COMPONENT(RewardUI);
TELLER_REGISTER_COMPONENT(LevelCompletedUI);
TELLER_REGISTER_COMPONENT(PinCheckFailedUI);

void RewardUI::Construct(RewardStage& stage, WalletDisplayerUI& displayer) {
    rewardStage = &stage;
    walletDisplayer = &displayer;
}

void RewardUI::Reflect(Fields& f) {
    UIHandlerBase::Reflect(f);
    f("textLabel", textLabel);
    f("result", result);
    f("reward", reward);
}

Task<> RewardUI::Emerge() {
    co_await NextFrame();
}

Task<> RewardUI::EmergeAsync(int amount, Result grade) {
    reward = amount;
    result = grade;
    if (textLabel)
        textLabel->text = std::to_string(reward);
    co_await EmergeWithScale();
    co_await walletDisplayer->GiveReward(result, reward);
    DisappearWithScale().Forget();
}

void LevelCompletedUI::Construct(StageSwitcher& switcher, RewardStage& stage) {
    stageSwitcher = &switcher;
    rewardStage = &stage;
    EmergeOn(rewardStage->ShowLevelCompletedUIEvent);
}

void LevelCompletedUI::Reflect(Fields& f) {
    UIHandlerBase::Reflect(f);
    f("button", button);
}

Task<> LevelCompletedUI::Emerge() {
    const bool pressed = co_await EmergeUntilPressed(button);
    if (pressed)
        stageSwitcher->RestartGameAsync().Forget();
}

void PinCheckFailedUI::Construct(StageSwitcher& switcher, RewardStage& stage) {
    stageSwitcher = &switcher;
    rewardStage = &stage;
    EmergeOn(rewardStage->ShowPinCheckFailedUIEvent);
}

void PinCheckFailedUI::Reflect(Fields& f) {
    UIHandlerBase::Reflect(f);
    f("button", button);
}

Task<> PinCheckFailedUI::Emerge() {
    const bool pressed = co_await EmergeUntilPressed(button);
    if (pressed)
        stageSwitcher->RestartGameAsync().Forget();
}

}  // namespace teller
