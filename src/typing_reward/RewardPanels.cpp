#include "typing_reward/RewardPanels.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "core/PointCounter.h"
#include "core/StageSwitcher.h"
#include "platform/di/ComponentRegistry.h"
#include "platform/runtime/Awaiters.h"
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
    f("gradeLabel", gradeLabel);
    f("gradeColors", gradeColors);
    f("stageStars", stageStars);
}

int RewardUI::Stars(int points, int best) {
    if (best <= 0 || points <= 0)
        return 0;
    return std::clamp((6 * points + best) / (2 * best), 0, 3);
}

std::string RewardUI::StarLine(int stars) {
    std::string line;
    for (int i = 0; i < 3; ++i)
        line += i < stars ? "\u2605" : "\u2606";
    return line;
}

Task<> RewardUI::Emerge() {
    co_await NextFrame();
}

Task<> RewardUI::EmergeAsync(int amount, Result grade) {
    reward = amount;
    result = grade;
    if (textLabel)
        textLabel->text = std::to_string(reward);
    const auto shown = static_cast<std::size_t>(result);
    if (gradeLabel && shown < EnumNames<Result>::Names().size()) {
        gradeLabel->text = EnumNames<Result>::Names()[shown];
        if (shown < gradeColors.size())
            gradeLabel->color = gradeColors[shown];
    }
    const int stars[] = {Stars(pointCounter->grindingPoints(), pointCounter->bestGrindingPoints()),
                         Stars(pointCounter->paintPoints(), pointCounter->bestPaintPoints()),
                         Stars(pointCounter->namePoints(), pointCounter->bestNamePoints())};
    for (std::size_t i = 0; i < stageStars.size() && i < std::size(stars); ++i)
        if (stageStars[i])
            stageStars[i]->text = StarLine(stars[i]);
    co_await EmergeWithScale();
    co_await walletDisplayer->GiveReward(result, reward);
    DisappearWithScale().Forget();
}

void LevelCompletedUI::Construct(StageSwitcher& switcher, RewardStage& stage) {
    stageSwitcher = &switcher;
    rewardStage = &stage;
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
    f("looks", looks);
    f("titleLabel", titleLabel);
    f("subtitleLabel", subtitleLabel);
    f("banner", banner);
}

Task<> LevelCompletedUI::Emerge() {
    // The panel is only shown after a paid card, so the stage's grade is this level's.
    if (const auto grade = static_cast<std::size_t>(rewardStage->LastResult());
        grade < looks.size()) {
        const GradeLook& look = looks[grade];
        if (titleLabel)
            titleLabel->text = look.title;
        if (subtitleLabel)
            subtitleLabel->text = look.subtitle;
        if (banner)
            banner->color = look.color;
        PlaySound(*this, look.fanfare);
    }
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
    f("shownSound", shownSound);
}

Task<> PinCheckFailedUI::Emerge() {
    PlaySound(*this, shownSound);
    const bool pressed = co_await EmergeUntilPressed(button);
    if (pressed)
        stageSwitcher->RestartGameAsync().Forget();
}

}  // namespace teller
