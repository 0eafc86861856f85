/*
 * Passes control from stage to stage by events: each handler starts the next stage without
 * waiting, and that stage's own event leads to the handler after it. The client and the card are
 * remembered on the way, because some events do not carry them and later stages still need them.
 * Only the restart is a sequence that waits for its steps.
 */
#include "core/StageSwitcher.h"

#include "core/ScreenFader.h"
#include "platform/di/ComponentRegistry.h"
#include "platform/runtime/Awaiters.h"
#include "platform/runtime/Engine.h"

namespace teller {

TELLER_REGISTER_COMPONENT(StageSwitcher);

void StageSwitcher::Construct(IDCheckStageContract& check, GrindingStageContract& grinding,
                              TypingStageContract& typing, PaintStageContract& paint,
                              ScreenFader& fader, RewardStageContract& reward,
                              WalletDisplayContract& wallet, ChipStageContract& chip,
                              ChipTutorialContract& chipTutorial) {
    checkStage = &check;
    grindingStage = &grinding;
    typingStage = &typing;
    paintStage = &paint;
    screenFader = &fader;
    rewardStage = &reward;
    walletDisplayer = &wallet;
    chipStage = &chip;
    tutorial = &chipTutorial;
}

void StageSwitcher::OnEnable() {
    // The handlers capture this, so the subscriptions are kept in members that OnDisable can drop.
    // Construct must have set the stage pointers before this runs.
    onMoveToGrinding_ = checkStage->MoveToGrindingStageEvent.Add(
        [this](ClientContract& client) { StartGrindingStage(client); });
    onGrindingFinished_ = grindingStage->GrindingStageFinishedEvent.Add(
        [this](CreditCardContract& card) { StartChipStage(card); });
    onPaintFinished_ = paintStage->FinishPaintStageEvent.Add(
        [this](CreditCardContract& card, Texture* texture) { StartTypingStage(card, texture); });
    onTypingFinished_ = typingStage->FinishTypingStageEvent.Add(
        [this](CreditCardContract& card) { StartRewardStage(card); });
    onChipFinished_ = chipStage->FinishChipStageEvent.Add([this] { StartPaintStage(); });
}

void StageSwitcher::OnDisable() {
    onMoveToGrinding_.Reset();
    onGrindingFinished_.Reset();
    onPaintFinished_.Reset();
    onTypingFinished_.Reset();
    onChipFinished_.Reset();
}

void StageSwitcher::StartGrindingStage(ClientContract& client) {
    walletDisplayer->Dissappear().Forget();
    // Kept for the typing stage, which needs the ID the client showed, and for the reward stage;
    // their events bring only the card.
    activeClient = Ref<ClientContract>(&client);
    grindingStage->StartGrindingStageAsync().Forget();
}

void StageSwitcher::StartChipStage(CreditCardContract& card) {
    // FinishChipStageEvent has no arguments, so StartPaintStage takes the card from here.
    creditCard = Ref<CreditCardContract>(&card);
    chipStage->StartStageAsync(*creditCard).Forget();
}

void StageSwitcher::StartPaintStage() {
    creditCard->TurnOffChipLine();
    // A chip tutorial that is still open is ended before painting starts.
    if (tutorial->tutorialStarted)
        tutorial->FinishTutorialWithoutSaving();
    paintStage->StartStageAsync(*creditCard).Forget();
}

void StageSwitcher::StartTypingStage(CreditCardContract& card, Texture* texture) {
    typingStage->StartTypingStageAsync(card, texture, activeClient->ShownID()).Forget();
}

void StageSwitcher::StartRewardStage(CreditCardContract& card) {
    rewardStage->StartRewardStageAsync(card, *activeClient).Forget();
    walletDisplayer->Emerge().Forget();
}

Task<> StageSwitcher::RestartGameAsync() {
    screenFader->FadeIn();
    // Cleaning waits for the full cover, otherwise the player would see the stages being emptied.
    co_await WaitUntil([this] { return screenFader->isFullyFadedIn; });
    typingStage->CleanStage();
    checkStage->CleanStage();
    co_await rewardStage->ClearStage();
    // CleanStage returns nothing to await, so the two flags tell when both stages are done; the
    // view stays covered until then.
    co_await WaitUntil([this] { return typingStage->StageCleaned && checkStage->StageCleaned; });
    screenFader->FadeOut();
    co_await WaitUntil([this] { return screenFader->isFullyFadedOut; });
    // The next visit starts only once the view is fully open.
    checkStage->StartStageAsync().Forget();
}

}  // namespace teller
