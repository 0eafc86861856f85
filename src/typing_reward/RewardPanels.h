#pragma once
// The panels that close a level: the reward panel shows the amount while the wallet display pays
// it; the level-completed panel follows the client's reaction to a paid card and the PIN-failed
// panel a wrong PIN. The buttons of the last two restart the game.

#include <string>
#include <vector>

#include "core/Result.h"
#include "core/UIHandlerBase.h"
#include "platform/audio/Audio.h"
#include "platform/base/Color.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace teller {

class PinCheck;
class PointCounter;
class RewardStage;
class StageSwitcher;
class WalletDisplayerUI;

class RewardUI : public UIHandlerBase {
public:
    TELLER_COMPONENT(RewardUI)
    void Construct(RewardStage& rewardStage, WalletDisplayerUI& walletDisplayer,
                   PointCounter& pointCounter);
    void Reflect(Fields& f) override;

    // Shown only through EmergeAsync.
    Task<> Emerge() override;
    // Shows the amount, the grade and how each stage did, waits for the payment to be sent off,
    // and starts scaling out.
    Task<> EmergeAsync(int reward, Result result);

    // Stars out of three for what a stage added of the most it could add, rounded.
    static int Stars(int points, int best);
    static std::string StarLine(int stars);

private:
    Ref<Text> textLabel;
    Result result = Result::NoResult;
    int reward = 0;
    // The grade word, coloured by grade (Bad, Medium, Good).
    Ref<Text> gradeLabel_;
    std::vector<Color> gradeColors_;
    // The stars of grinding, paint and name, in that order.
    std::vector<Ref<Text>> stageStars_;
    RewardStage* rewardStage = nullptr;
    WalletDisplayerUI* walletDisplayer = nullptr;
    PointCounter* pointCounter = nullptr;
};

// How the level-completed panel looks for one grade.
struct GradeLook {
    std::string title;
    std::string subtitle;
    Color color = Color::White();
    SoundClip fanfare;
    void Reflect(Fields& f);
};

class LevelCompletedUI : public UIHandlerBase {
public:
    TELLER_COMPONENT(LevelCompletedUI)
    void Construct(StageSwitcher& stageSwitcher, RewardStage& rewardStage);
    void Reflect(Fields& f) override;
    Task<> Emerge() override;

private:
    Ref<TransitionButton> button;
    // Bad, Medium, Good: the title, the line under it and the banner's colour.
    std::vector<GradeLook> looks_;
    Ref<Text> titleLabel_;
    Ref<Text> subtitleLabel_;
    Ref<Image> banner_;
    StageSwitcher* stageSwitcher = nullptr;
    RewardStage* rewardStage = nullptr;
};

// The PIN-failed panel shows the PIN that was asked beside the digits the player typed.
class PinCheckFailedUI : public UIHandlerBase {
public:
    TELLER_COMPONENT(PinCheckFailedUI)
    void Construct(StageSwitcher& stageSwitcher, RewardStage& rewardStage, PinCheck& pinCheck);
    void Reflect(Fields& f) override;
    Task<> Emerge() override;

private:
    Ref<Button> button;
    Ref<Text> askedLabel_;
    Ref<Text> typedLabel_;
    std::string nothingTyped_;  // shown when no digit was typed
    SoundClip shownSound_;      // the wrong-PIN buzz
    StageSwitcher* stageSwitcher = nullptr;
    RewardStage* rewardStage = nullptr;
    PinCheck* pinCheck = nullptr;
};

}  // namespace teller
