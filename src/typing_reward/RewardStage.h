#pragma once
// RewardStage: ends every level in which a card was crafted. The card slides into the cash
// machine, the player copies the PIN, and a right PIN grades and pays the card while the client
// reacts; a wrong one ends on the PIN-failed panel. Either way the level is counted.

#include "core/Result.h"
#include "core/StageContracts.h"
#include "platform/scene/Component.h"

namespace teller {

class CameraMover;
class LevelCounter;
class PointCounter;

class RewardStage : public Component, public RewardStageContract {
public:
    TELLER_COMPONENT(RewardStage)
    void Construct(CameraMover& cameraMover, PointCounter& pointCounter, LevelCounter& counter);
    void Reflect(Fields& f) override;

    Task<> StartRewardStageAsync(CreditCardContract& card, ClientContract& client) override;
    Task<> ClearStage() override;

    Event<> ShowLevelCompletedUIEvent;
    Event<> ShowPinCheckFailedUIEvent;

private:
    int rewardIfBad = 0;
    int rewardIfMedium = 0;
    int rewardIfGood = 0;
    CameraMover* cameraMover = nullptr;
    PointCounter* pointCounter = nullptr;
    LevelCounter* counter = nullptr;
};

}  // namespace teller
