#pragma once
// The panels that close a level: the reward panel shows the amount while the wallet display pays
// it; the level-completed panel follows the client's reaction to a paid card and the PIN-failed
// panel a wrong PIN. The buttons of the last two restart the game.

#include "core/Result.h"
#include "core/UIHandlerBase.h"
#include "platform/ui/Text.h"

namespace teller {

class RewardStage;
class StageSwitcher;
class WalletDisplayerUI;

class RewardUI : public UIHandlerBase {
public:
    TELLER_COMPONENT(RewardUI)
    void Construct(RewardStage& rewardStage, WalletDisplayerUI& walletDisplayer);
    void Reflect(Fields& f) override;

    // Shown only through EmergeAsync.
    Task<> Emerge() override;
    // Shows the amount, waits for the payment to be sent off, and starts scaling out.
    Task<> EmergeAsync(int reward, Result result);

private:
    Ref<Text> textLabel;
    Result result = Result::NoResult;
    int reward = 0;
    RewardStage* rewardStage = nullptr;
    WalletDisplayerUI* walletDisplayer = nullptr;
};

class LevelCompletedUI : public UIHandlerBase {
public:
    TELLER_COMPONENT(LevelCompletedUI)
    void Construct(StageSwitcher& stageSwitcher, RewardStage& rewardStage);
    void Reflect(Fields& f) override;
    Task<> Emerge() override;

private:
    Ref<TransitionButton> button;
    StageSwitcher* stageSwitcher = nullptr;
    RewardStage* rewardStage = nullptr;
};

class PinCheckFailedUI : public UIHandlerBase {
public:
    TELLER_COMPONENT(PinCheckFailedUI)
    void Construct(StageSwitcher& stageSwitcher, RewardStage& rewardStage);
    void Reflect(Fields& f) override;
    Task<> Emerge() override;

private:
    Ref<Button> button;
    StageSwitcher* stageSwitcher = nullptr;
    RewardStage* rewardStage = nullptr;
};

}  // namespace teller
