/*
 * Runs the panels as coroutines that scale in, wait for a button and pass the choice on to the
 * stage. The start panel emerges by itself, while the others wait for one of the stage's events.
 * The outcome panels share one base class: it stores the lesson when a client arrives, and when
 * its outcome event comes it fills in the texts, changes the wallet and offers the button that
 * restarts the stage.
 */
#include "idcheck/IDCheckPanels.h"

#include <fmt/format.h>

#include "core/Wallet.h"
#include "idcheck/ClientBehaviour.h"
#include "idcheck/IDCard.h"
#include "idcheck/IDCheckStage.h"
#include "idcheck/ScaleShaker.h"
#include "platform/di/ComponentRegistry.h"
#include "platform/reflect/FieldErrors.h"
#include "platform/runtime/Engine.h"
#include "platform/services/Analytics.h"

namespace teller {

TELLER_REGISTER_COMPONENT(StartUI);
TELLER_REGISTER_COMPONENT(IDCheckUI);
TELLER_REGISTER_COMPONENT(MissedCriminalUI);
TELLER_REGISTER_COMPONENT(RefusedClientUI);
TELLER_REGISTER_COMPONENT(CopsGrabCriminalUI);

void StartUI::Construct(IDCheckStage& stage, RewardStageContract& reward,
                        AnalyticsService& analyticsService) {
    checkStage = &stage;
    rewardStage = &reward;
    analytics_ = &analyticsService;
}

void StartUI::Reflect(Fields& f) {
    UIHandlerBase::Reflect(f);
    f("startButton", startButton);
    f("shaker", shaker);
}

Task<> StartUI::Emerge() {
    co_await EmergeWithScale();
    // Begins only after the panel has finished scaling in, so the pulse does not overlap with that
    // animation.
    if (shaker)
        shaker->ShakeScale();
    // g++ 12 cannot take a braced list inside co_await; name the list first.
    std::vector<Ref<Button>> buttons{startButton};
    const Ref<Button> pressed = co_await WaitForInput(buttons);
    if (pressed == startButton) {
        // Not awaited: the panel is done once the visit has started, and does not wait for the
        // client to reach the counter.
        checkStage->StartStageAsync().Forget();
        analytics_->ProgressionEvent(ProgressionStatus::Start, "");
    }
}

void IDCheckUI::Construct(IDCheckStage& stage) {
    checkStage = &stage;
    // The stage raises this event once per visit, so the panel comes back for the next client
    // after a restart.
    EmergeOn(checkStage->ClientArrivedEvent);
}

void IDCheckUI::Reflect(Fields& f) {
    UIHandlerBase::Reflect(f);
    f("allowButton", allowButton);
    f("denyButton", denyButton);
}

Task<> IDCheckUI::Emerge() {
    co_await EmergeWithScale();
    std::vector<Ref<Button>> buttons{allowButton, denyButton};
    const Ref<Button> pressed = co_await WaitForInput(buttons);
    // If the wait returns neither button, no verdict reaches the stage.
    if (pressed == allowButton)
        checkStage->OnAllowed();
    else if (pressed == denyButton)
        checkStage->OnDenied();
}

void OutcomeUI::Reflect(Fields& f) {
    UIHandlerBase::Reflect(f);
    // The same member is read under a different field name in each panel, such as "tryAgainButton"
    // or "nextLevelButton", so the name passed to the constructor must match the authored data.
    f(buttonField_, button);
    f("textLabel", textLabel);
    f("moneyReward", moneyReward);
    f("lessonImage", lessonImage_);
    f("lessonName", lessonName_);
    f("lessonFlaw", lessonFlaw_);
    f("shownSound", shownSound_);
}

void OutcomeUI::Listen(IDCheckStage& stage, Wallet& playerWallet, Event<>& shownOn, Money money) {
    checkStage = &stage;
    wallet = &playerWallet;
    money_ = money;
    EmergeOn(shownOn);
    // The stage raises this only after the client has reported showing its ID, and well before any
    // outcome event, so the lesson is stored by the time the panel emerges.
    onArrived_ = stage.ClientArrivedEvent.Add([this] { KeepLesson(); });
}

// Without a client the previous lesson stays; with a client but no card, the name becomes empty.
void OutcomeUI::KeepLesson() {
    const ClientBehaviour* client = checkStage->Client.Get();
    if (!client)
        return;
    lesson_ = client->ShownIDLesson();
    lessonFlawText_ = client->ShownIDFlaw();
    const IDCard* card = client->ID.Get();
    lessonClientName_ = card ? card->ClientName() : std::string();
}

// Each widget is optional. Without a picture the image keeps its current sprite, but the name is
// overwritten even when it is empty.
void OutcomeUI::ShowLesson() {
    if (lessonImage_ && lesson_)
        lessonImage_->sprite = lesson_;
    if (lessonName_)
        lessonName_->text = lessonClientName_;
    // A genuine card has nothing wrong: the panel's own words stay.
    if (lessonFlaw_ && !lessonFlawText_.empty())
        lessonFlaw_->text = lessonFlawText_;
}

Task<> OutcomeUI::Emerge() {
    // The amount itself stays positive and only the label carries a sign: a moneyReward of 50
    // reads "-50" and goes to SpendMoney(50), or reads "50" and goes to AddMoney(50). The texts
    // are set before the panel scales in, so it does not appear with old ones.
    textLabel->text =
        money_ == Money::Spend ? fmt::format("-{}", moneyReward) : fmt::format("{}", moneyReward);
    ShowLesson();
    PlaySound(*this, shownSound_);
    co_await EmergeWithScale();
    // The wallet changes before the button is awaited, so the money is settled even if the player
    // never presses it.
    if (money_ == Money::Spend)
        wallet->SpendMoney(moneyReward);
    else
        wallet->AddMoney(moneyReward);
    std::vector<Ref<Button>> buttons{button};
    const Ref<Button> pressed = co_await WaitForInput(buttons);
    if (pressed == button)
        checkStage->RestartStageAsync().Forget();
}

void MissedCriminalUI::Construct(IDCheckStage& stage, Wallet& wallet) {
    Listen(stage, wallet, stage.MissedCriminalEvent, Money::Spend);
}

void RefusedClientUI::Construct(IDCheckStage& stage, Wallet& wallet) {
    Listen(stage, wallet, stage.RefusedLegitClientEvent, Money::Spend);
}

// The one outcome here that pays the player; the other two take money.
void CopsGrabCriminalUI::Construct(IDCheckStage& stage, Wallet& wallet) {
    Listen(stage, wallet, stage.CopsGrabedCriminalEvent, Money::Add);
}

void OutcomeUI::Validate(FieldErrors& errors) const {
    UIHandlerBase::Validate(errors);
    // The sign is the panel's: a negative amount would pay for a miss or charge for a catch.
    errors.RequireAtLeast("moneyReward", moneyReward, 0);
}

}  // namespace teller
