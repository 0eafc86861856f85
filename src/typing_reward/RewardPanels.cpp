/*
 * Fills each closing panel with the results of the level just played, then scales it in. The
 * reward panel is driven directly by its caller, which waits until the wallet display has finished
 * its part. The other two subscribe to RewardStage events in Construct, read the grade or the PIN
 * digits when they emerge, and wait for their button before asking StageSwitcher to restart the
 * game.
 */
#include "typing_reward/RewardPanels.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "core/PointCounter.h"
#include "core/StageSwitcher.h"
#include "platform/di/ComponentRegistry.h"
#include "platform/runtime/Awaiters.h"
#include "typing_reward/PinCheck.h"
#include "typing_reward/RewardStage.h"
#include "typing_reward/WalletDisplayerUI.h"

namespace teller {

TELLER_REGISTER_COMPONENT(RewardUI);
TELLER_REGISTER_COMPONENT(LevelCompletedUI);
TELLER_REGISTER_COMPONENT(PinCheckFailedUI);

void RewardUI::Construct(RewardStage& stage, WalletDisplayerUI& displayer, PointCounter& points) {
    rewardStage = &stage;
    walletDisplayer = &displayer;
    pointCounter = &points;
}

void RewardUI::Reflect(Fields& f) {
    UIHandlerBase::Reflect(f);
    f("textLabel", textLabel);
    f("result", result);
    f("reward", reward);
    f("gradeLabel", gradeLabel_);
    f("gradeColors", gradeColors_);
    f("stageStars", stageStars_);
}

int RewardUI::Stars(int points, int best) {
    // A stage with no best score earns no stars, which also keeps the division below from dividing
    // by zero.
    if (best <= 0 || points <= 0)
        return 0;
    // This is 3 * points / best rounded to the nearest whole number in integer arithmetic. With
    // points 5 and best 10, (30 + 10) / 20 gives 2, as 1.5 rounds up; with points 1, 16 / 20 gives
    // 0. The clamp holds points above the best at three stars.
    return std::clamp((6 * points + best) / (2 * best), 0, 3);
}

std::string RewardUI::StarLine(int stars) {
    std::string line;
    for (int i = 0; i < 3; ++i)
        line += i < stars ? "\u2605" : "\u2606";
    return line;
}

Task<> RewardUI::Emerge() {
    // Completes a frame later without showing the panel, because there is no amount or grade to
    // show here.
    co_await NextFrame();
}

Task<> RewardUI::EmergeAsync(int amount, Result grade) {
    reward = amount;
    result = grade;
    if (textLabel)
        textLabel->text = std::to_string(reward);
    // The grade doubles as an index into the names and the colours. A negative value would turn
    // into a huge index and fail the range checks, leaving the label as it was.
    const auto shown = static_cast<std::size_t>(result);
    if (gradeLabel_ && shown < EnumNames<Result>::Names().size()) {
        gradeLabel_->text = EnumNames<Result>::Names()[shown];
        if (shown < gradeColors_.size())
            gradeLabel_->color = gradeColors_[shown];
    }
    const int stars[] = {Stars(pointCounter->grindingPoints(), pointCounter->bestGrindingPoints()),
                         Stars(pointCounter->paintPoints(), pointCounter->bestPaintPoints()),
                         Stars(pointCounter->namePoints(), pointCounter->bestNamePoints())};
    // Stops at the shorter of the two lists, so a panel with fewer star labels shows only the
    // first stages.
    for (std::size_t i = 0; i < stageStars_.size() && i < std::size(stars); ++i)
        if (stageStars_[i])
            stageStars_[i]->text = StarLine(stars[i]);
    co_await EmergeWithScale();
    co_await walletDisplayer->GiveReward(result, reward);
    // Scaling out is not awaited, so the caller carries on while the panel is still shrinking.
    DisappearWithScale().Forget();
}

void LevelCompletedUI::Construct(StageSwitcher& switcher, RewardStage& stage) {
    stageSwitcher = &switcher;
    rewardStage = &stage;
    // The event belongs to the stage, so the stage has to be stored before this line reads it.
    EmergeOn(rewardStage->ShowLevelCompletedUIEvent);
}

void GradeLook::Reflect(Fields& f) {
    f("title", title);
    f("subtitle", subtitle);
    f("color", color);
    f("fanfare", fanfare);
}

void LevelCompletedUI::Reflect(Fields& f) {
    UIHandlerBase::Reflect(f);
    f("button", button);
    f("looks", looks_);
    f("titleLabel", titleLabel_);
    f("subtitleLabel", subtitleLabel_);
    f("banner", banner_);
}

Task<> LevelCompletedUI::Emerge() {
    // The panel is only shown after a paid card, so the stage's grade is this level's.
    if (const auto grade = static_cast<std::size_t>(rewardStage->LastResult());
        grade < looks_.size()) {
        // The looks are indexed by the grade's numeric value, so their authored order must follow
        // the enum. A grade without a look keeps the texts and colour already on the panel and
        // plays no fanfare.
        const GradeLook& look = looks_[grade];
        if (titleLabel_)
            titleLabel_->text = look.title;
        if (subtitleLabel_)
            subtitleLabel_->text = look.subtitle;
        if (banner_)
            banner_->color = look.color;
        PlaySound(*this, look.fanfare);
    }
    // Waits here until the button is pressed or the wait ends without a press; only a press
    // restarts the game.
    const bool pressed = co_await EmergeUntilPressed(button);
    if (pressed)
        stageSwitcher->RestartGameAsync().Forget();
}

void PinCheckFailedUI::Construct(StageSwitcher& switcher, RewardStage& stage, PinCheck& check) {
    stageSwitcher = &switcher;
    rewardStage = &stage;
    pinCheck = &check;
    EmergeOn(rewardStage->ShowPinCheckFailedUIEvent);
}

void PinCheckFailedUI::Reflect(Fields& f) {
    UIHandlerBase::Reflect(f);
    f("button", button);
    f("askedLabel", askedLabel_);
    f("typedLabel", typedLabel_);
    f("nothingTyped", nothingTyped_);
    f("shownSound", shownSound_);
}

Task<> PinCheckFailedUI::Emerge() {
    if (askedLabel_)
        askedLabel_->text = pinCheck->pin();
    if (typedLabel_) {
        // PinCheck holds its own copy of the digits, so they are still available after the typed
        // row has been cleared.
        const std::string typed = pinCheck->lastTypedPin();
        typedLabel_->text = typed.empty() ? nothingTyped_ : typed;
    }
    PlaySound(*this, shownSound_);
    const bool pressed = co_await EmergeUntilPressed(button);
    if (pressed)
        stageSwitcher->RestartGameAsync().Forget();
}

}  // namespace teller
