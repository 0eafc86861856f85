#pragma once
// RewardStage: ends every level in which a card was crafted. The card slides into the cash
// machine, the player copies the PIN, and a right PIN grades and pays the card while the client
// reacts; a wrong one ends on the PIN-failed panel. Either way the level is counted.

#include "core/Result.h"
#include "core/StageContracts.h"
#include "platform/feedback/FeedbackPlayer.h"
#include "platform/runtime/SequenceComponent.h"

namespace teller {

class CameraMover;
class ClientBehaviour;
class Haptics;
class LevelCounter;
class NumberKeyboardUI;
class PointCounter;
class RewardUI;
class TextTyper;

class RewardStage : public SequenceComponent, public RewardStageContract {
public:
    TELLER_COMPONENT(RewardStage)
    void Construct(CameraMover& cameraMover, PointCounter& pointCounter,
                   NumberKeyboardUI& numberKeyboard, RewardUI& rewardUI, TextTyper& textTyper,
                   LevelCounter& counter, Haptics& haptics);
    void Reflect(Fields& f) override;
    // Rewards are paid, never charged: none is below 0.
    void Validate(FieldErrors& errors) const override;

    Task<> StartRewardStageAsync(CreditCardContract& card, ClientContract& client) override;
    Task<> ClientReactionAsync(Result result);
    Task<> ClearStage() override;

    // The grade of the last paid card; NoResult before the first and after a wrong PIN.
    Result LastResult() const { return lastResult_; }

    Event<> ShowLevelCompletedUIEvent;
    Event<> ShowPinCheckFailedUIEvent;

private:
    Task<Result> GiveReward();
    void BadResult();
    void MediumResult();
    void GoodResult();
    void StopFeedbacks();

    Ref<FeedbackPlayer> atmFeedbacksGood;
    Ref<FeedbackPlayer> atmFeedbacksOkay;
    Ref<FeedbackPlayer> atmFeedbacksBad;
    int rewardIfBad = 0;
    int rewardIfMedium = 0;
    int rewardIfGood = 0;
    // The pauses of a paid level, in seconds of game time: after the cash machine's reaction,
    // after the reward panel, before the client reacts, and after the camera is back in the room
    // at a restart.
    float feedbackPause_ = 2;
    float afterRewardPause_ = 1;
    float beforeReactionPause_ = 1;
    float afterClearPause_ = 1;
    Ref<CreditCardContract> creditCard;
    Ref<ClientBehaviour> client;
    CameraMover* cameraMover = nullptr;
    PointCounter* pointCounter = nullptr;
    NumberKeyboardUI* numberKeyboard = nullptr;
    RewardUI* rewardUI = nullptr;
    TextTyper* textTyper = nullptr;
    LevelCounter* counter = nullptr;
    Haptics* haptics_ = nullptr;
    Result lastResult_ = Result::NoResult;
};

}  // namespace teller
