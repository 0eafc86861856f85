/*
 * Runs the end of a level as one awaited sequence: card into the machine, PIN entry, then either
 * payment and the client's reaction or the PIN-failed event. The grade comes from PointCounter and
 * is kept in lastResult_, which the level-completed panel reads when its event is raised. The
 * order of steps therefore matters: the grade is stored before the reaction, and the typed digits
 * are cleared only after the keyboard has given its answer. ClearStage resets the points and the
 * machine's feedback for the next level.
 */
#include "typing_reward/RewardStage.h"

#include <stdexcept>

#include "core/CameraMover.h"
#include "core/LevelCounter.h"
#include "core/PointCounter.h"
#include "idcheck/ClientBehaviour.h"
#include "platform/di/ComponentRegistry.h"
#include "platform/reflect/FieldErrors.h"
#include "platform/runtime/Awaiters.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/services/Haptics.h"
#include "typing_reward/KeyboardPanels.h"
#include "typing_reward/RewardPanels.h"
#include "typing_reward/TextTyper.h"

namespace teller {

TELLER_REGISTER_COMPONENT(RewardStage);

void RewardStage::Construct(CameraMover& mover, PointCounter& points, NumberKeyboardUI& keyboard,
                            RewardUI& panel, TextTyper& typer, LevelCounter& levels,
                            Haptics& device) {
    cameraMover = &mover;
    pointCounter = &points;
    numberKeyboard = &keyboard;
    rewardUI = &panel;
    textTyper = &typer;
    counter = &levels;
    haptics_ = &device;
}

void RewardStage::Validate(FieldErrors& errors) const {
    errors.RequireAtLeast("rewardIfBad", rewardIfBad, 0);
    errors.RequireAtLeast("rewardIfMedium", rewardIfMedium, 0);
    errors.RequireAtLeast("rewardIfGood", rewardIfGood, 0);
}

void RewardStage::Reflect(Fields& f) {
    f("atmFeedbacksGood", atmFeedbacksGood);
    f("atmFeedbacksOkay", atmFeedbacksOkay);
    f("atmFeedbacksBad", atmFeedbacksBad);
    f("rewardIfBad", rewardIfBad);
    f("rewardIfMedium", rewardIfMedium);
    f("rewardIfGood", rewardIfGood);
    f("feedbackPause", feedbackPause_);
    f("afterRewardPause", afterRewardPause_);
    f("beforeReactionPause", beforeReactionPause_);
    f("afterClearPause", afterClearPause_);
    f("client", client);
}

Task<> RewardStage::StartRewardStageAsync(CreditCardContract& card, ClientContract& levelClient) {
    creditCard = Ref<CreditCardContract>(&card);
    // The cast gives null for a client of another type; the reaction is then skipped and the level
    // goes straight on to its panel.
    client = Ref<ClientBehaviour>(dynamic_cast<ClientBehaviour*>(&levelClient));
    co_await cameraMover->LookAtRoomAsync();
    co_await cameraMover->LookAtATMAsync();
    co_await creditCard->FlyToATMAsync();
    // The card's object is destroyed only once the flight is over, as the flight is a coroutine of
    // the card itself.
    if (auto* cardComponent = dynamic_cast<Component*>(creditCard.Get()))
        scene().Destroy(cardComponent->gameObject());
    co_await cameraMover->LookCloseAtATMAsync();
    const bool pinIsRight = co_await numberKeyboard->AwaitableEmerge();
    // Clearing must follow the keyboard's answer, because the PIN check reads the same typed
    // digits.
    textTyper->ClearPin();
    // Reset before the branch, so that a wrong PIN does not leave the grade of an earlier card
    // behind.
    lastResult_ = Result::NoResult;
    if (pinIsRight) {
        const Result result = co_await GiveReward();
        // Must be stored before ClientReactionAsync, which raises the event that makes the
        // level-completed panel read LastResult.
        lastResult_ = result;
        // The machine's feedback plays on through the reward panel and both pauses in GiveReward,
        // and ends before the camera turns to the client.
        StopFeedbacks();
        counter->CountCompletedLevels(false, result);
        co_await ClientReactionAsync(result);
    } else {
        co_await cameraMover->LookAtATMAsync();
        ShowPinCheckFailedUIEvent.Raise();
        counter->CountCompletedLevels(true, Result::NoResult);
    }
}

// Picks the amount and the machine's reaction from the grade, then hands both amount and grade to
// the reward panel, which does the paying. The grade is returned so that the caller counts and
// shows the same one.
Task<Result> RewardStage::GiveReward() {
    const Result result = pointCounter->GetResult();
    int reward = 0;
    co_await cameraMover->LookAtATMAsync();
    switch (result) {
        case Result::Bad:
            reward = rewardIfBad;
            BadResult();
            break;
        case Result::Medium:
            reward = rewardIfMedium;
            MediumResult();
            break;
        case Result::Good:
            reward = rewardIfGood;
            GoodResult();
            break;
        case Result::NoResult:
            // Reaching payment without a grade is treated as a programming error; throwing here
            // means that nothing is paid.
            throw std::logic_error("There is no result");
    }
    co_await Delay(feedbackPause_);
    // Returns once the wallet display has finished with the reward; the panel may still be scaling
    // out during the pause that follows.
    co_await rewardUI->EmergeAsync(reward, result);
    co_await Delay(afterRewardPause_);
    co_return result;
}

void RewardStage::BadResult() {
    if (atmFeedbacksBad)
        atmFeedbacksBad->Play();
    haptics_->Failure();
}

void RewardStage::MediumResult() {
    if (atmFeedbacksOkay)
        atmFeedbacksOkay->Play();
    haptics_->Success();
}

void RewardStage::GoodResult() {
    if (atmFeedbacksGood)
        atmFeedbacksGood->Play();
    haptics_->Success();
}

void RewardStage::StopFeedbacks() {
    // Stops all three players without tracking which one was started; unassigned ones are skipped.
    for (const Ref<FeedbackPlayer>& player : {atmFeedbacksGood, atmFeedbacksOkay, atmFeedbacksBad})
        if (player)
            player->Stop();
}

Task<> RewardStage::ClientReactionAsync(Result result) {
    co_await cameraMover->LookAtClientAtEndAsync();
    co_await Delay(beforeReactionPause_);
    // The reference is read again after the camera move and the pause, since the client may have
    // gone in the meantime.
    if (ClientBehaviour* reacting = client.Get()) {
        switch (result) {
            case Result::Good:
                reacting->BeHappy();
                break;
            case Result::Medium:
                reacting->BeOkay();
                break;
            case Result::Bad:
                reacting->BeUnpleased();
                break;
            case Result::NoResult:
                break;
        }
    }
    // A client that is gone cannot react; the level still ends on its panel.
    co_await WaitUntil([this] { return !client || client->ClientReacted; });
    ShowLevelCompletedUIEvent.Raise();
}

Task<> RewardStage::ClearStage() {
    // The points go first, so the finished level's score is gone before the camera move and the
    // pause let other code run.
    pointCounter->Reset();
    StopFeedbacks();
    co_await cameraMover->LookAtRoomAsync();
    co_await Delay(afterClearPause_);
}

}  // namespace teller
