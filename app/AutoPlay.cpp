#include "app/AutoPlay.h"

#include <memory>
#include <string>
#include <vector>

#include "platform/base/Utf8.h"
#include "platform/input/PointerEvent.h"

namespace teller {

namespace {

// A save that cannot be written: retry a few times, as a patient player would, then give up.
class SaveProblemPlay : public AutoPlayStrategy {
public:
    std::string_view name() const override { return "save problem"; }
    bool Wants(const AutoPlayTurn& turn) const override {
        return turn.Ready("SaveProblemUI.retryButton") != nullptr;
    }
    void Play(AutoPlayTurn& turn) override {
        if (++retries_ > kRetries) {
            const auto message = turn.Read("SaveProblemUI.messageLabel.text");
            turn.Fail(message ? message->ToString() : "progress cannot be saved");
            return;
        }
        turn.Tap("SaveProblemUI.retryButton");
    }

private:
    static constexpr int kRetries = 3;
    int retries_ = 0;
};

class StartPlay : public AutoPlayStrategy {
public:
    std::string_view name() const override { return "start"; }
    bool Wants(const AutoPlayTurn& turn) const override {
        return turn.Ready("StartUI.startButton") != nullptr;
    }
    void Play(AutoPlayTurn& turn) override { turn.Tap("StartUI.startButton"); }
};

// Allow or deny the client's ID: mostly right, sometimes wrong on purpose.
class IDCheckPlay : public AutoPlayStrategy {
public:
    explicit IDCheckPlay(double rightDecisions) : rightDecisions_(rightDecisions) {}
    std::string_view name() const override { return "ID check"; }
    bool Wants(const AutoPlayTurn& turn) const override {
        return turn.Ready("IDCheckUI.allowButton") && turn.Ready("IDCheckUI.denyButton");
    }
    void Play(AutoPlayTurn& turn) override {
        const bool genuine = turn.IsTrue("IDCheckStage.Client.IsIDCorrect");
        const bool right = turn.Chance(rightDecisions_);
        const bool allow = genuine ? right : !right;
        turn.Tap(allow ? "IDCheckUI.allowButton" : "IDCheckUI.denyButton");
    }

private:
    double rightDecisions_;
};

// An outcome panel of the ID check: it has paid or charged its amount once it listens to its
// button; check the wallet, then go on to the next client.
class OutcomePlay : public AutoPlayStrategy {
public:
    OutcomePlay(std::string panel, std::string button, int sign, std::string outcome)
        : panel_(std::move(panel)),
          button_(panel_ + "." + button),
          sign_(sign),
          outcome_(std::move(outcome)) {}
    std::string_view name() const override { return outcome_; }
    bool Wants(const AutoPlayTurn& turn) const override { return turn.Ready(button_) != nullptr; }
    void Play(AutoPlayTurn& turn) override {
        turn.ExpectMoneyChange(sign_ *
                               static_cast<int>(turn.Integer(panel_ + ".moneyReward").value_or(0)));
        turn.CheckWallet();
        // The visit ends, not the level: the next client comes to the same level.
        turn.Outcome(outcome_);
        turn.Tap(button_);
    }

private:
    std::string panel_, button_;
    int sign_;
    std::string outcome_;
};

// Grinding: steer the grinder with the joystick over the blank a few times, then finish.
class GrindingPlay : public AutoPlayStrategy {
public:
    std::string_view name() const override { return "grinding"; }
    bool Wants(const AutoPlayTurn& turn) const override {
        return turn.Ready("CompleteGrindingUI.nextStageButton") != nullptr;
    }
    void Play(AutoPlayTurn& turn) override {
        if (moves_ == 0)
            planned_ = 3 + turn.Pick(5);
        if (moves_ < planned_ && turn.Ready("FloatingJoystick")) {
            static const float directions[][2] = {{-1, 0}, {0, -1}, {1, 0}, {0, 1}};
            const auto& d = directions[turn.Pick(4)];
            turn.HoldJoystick("FloatingJoystick", d[0], d[1], 0.3f + 0.2f * turn.Pick(5));
            ++moves_;
            return;
        }
        moves_ = 0;
        turn.Tap("CompleteGrindingUI.nextStageButton");
    }

private:
    int moves_ = 0;
    int planned_ = 0;
};

// Chip: once it can move, slide it a little with the joystick (or not at all), then go on.
class ChipPlay : public AutoPlayStrategy {
public:
    std::string_view name() const override { return "chip"; }
    bool Wants(const AutoPlayTurn& turn) const override {
        return turn.Ready("ChipStageUI.nextStageButton") && turn.IsTrue("ChipStage.chip.canMove");
    }
    void Play(AutoPlayTurn& turn) override {
        if (!slid_ && turn.Ready("FloatingJoystick") && turn.Chance(0.5)) {
            slid_ = true;
            turn.HoldJoystick("FloatingJoystick", turn.Chance(0.5) ? 0.5f : -0.5f, 0, 0.2f);
            return;
        }
        slid_ = false;
        turn.Tap("ChipStageUI.nextStageButton");
    }

private:
    bool slid_ = false;
};

// Paint: a few finger strokes across the card, more or fewer, then continue.
class PaintPlay : public AutoPlayStrategy {
public:
    std::string_view name() const override { return "paint"; }
    bool Wants(const AutoPlayTurn& turn) const override {
        return turn.Ready("PaintStageUI.continueButton") != nullptr;
    }
    void Play(AutoPlayTurn& turn) override {
        if (strokes_ == 0)
            planned_ = turn.Pick(6);
        if (strokes_ < planned_) {
            // Rows over the middle of the screen, where the card faces the camera.
            const Vec2 size = turn.ScreenSize();
            const float y = size.y * (0.47f + 0.05f * static_cast<float>(strokes_ % 4));
            const bool rightward = strokes_ % 2 == 0;
            turn.Drag(size.x * (rightward ? 0.11f : 0.89f), y, size.x * (rightward ? 0.89f : 0.11f),
                      y, 0.6f);
            ++strokes_;
            return;
        }
        strokes_ = 0;
        turn.Tap("PaintStageUI.continueButton");
    }

private:
    int strokes_ = 0;
    int planned_ = 0;
};

// Types text one key a move, then Enter: the name from the ID card, or the PIN shown. Now and
// then a key is wrong on purpose.
class TypePlay : public AutoPlayStrategy {
public:
    TypePlay(std::string name, std::string keyboard, std::string source, double mistakes,
             std::string wrongKeys)
        : name_(std::move(name)),
          keyboard_(std::move(keyboard)),
          source_(std::move(source)),
          mistakes_(mistakes),
          wrongKeys_(std::move(wrongKeys)) {}
    std::string_view name() const override { return name_; }
    bool Wants(const AutoPlayTurn& turn) const override { return turn.IsTrue(keyboard_); }
    void Play(AutoPlayTurn& turn) override {
        if (!typing_) {
            const auto text = turn.Text(source_);
            if (!text)
                return;
            keys_.clear();
            for (const char32_t c : DecodeUtf8(*text))
                keys_.push_back(KeyEvent::FromCharacter(c).key);
            if (!keys_.empty() && turn.Chance(mistakes_))
                keys_[turn.Pick(static_cast<int>(keys_.size()))] =
                    std::string(1, wrongKeys_[turn.Pick(static_cast<int>(wrongKeys_.size()))]);
            keys_.push_back("Enter");
            typing_ = true;
            next_ = 0;
        }
        if (next_ < keys_.size() && turn.Key(keys_[next_]))
            ++next_;
        if (next_ >= keys_.size())
            typing_ = false;
    }

private:
    std::string name_, keyboard_, source_;
    double mistakes_;
    std::string wrongKeys_;
    std::vector<std::string> keys_;
    std::size_t next_ = 0;
    bool typing_ = false;
};

// The panels that close a level: the reward has been paid into the wallet by now.
class LevelEndPlay : public AutoPlayStrategy {
public:
    LevelEndPlay(std::string panel, bool paid)
        : panel_(std::move(panel)), button_(panel_ + ".button"), paid_(paid) {}
    std::string_view name() const override { return panel_; }
    bool Wants(const AutoPlayTurn& turn) const override { return turn.Ready(button_) != nullptr; }
    void Play(AutoPlayTurn& turn) override {
        std::string outcome = "wrong PIN";
        if (paid_) {
            const auto grade = turn.Text("RewardUI.result");
            const auto amount = turn.Text("RewardUI.textLabel.text");
            outcome = grade ? *grade : "paid";
            turn.ExpectMoneyChange(amount ? std::atoi(amount->c_str()) : 0);
        }
        turn.CheckWallet();
        turn.LevelEnded(outcome);
        turn.Tap(button_);
    }

private:
    std::string panel_, button_;  // asked every frame: made once
    bool paid_;
};

}  // namespace

void AddGameStrategies(AutoPlayer& bot, double rightDecisions) {
    bot.Add(std::make_unique<SaveProblemPlay>());
    bot.Add(std::make_unique<StartPlay>());
    bot.Add(std::make_unique<IDCheckPlay>(rightDecisions));
    bot.Add(std::make_unique<OutcomePlay>("CopsGrabCriminalUI", "nextLevelButton", 1, "caught"));
    bot.Add(std::make_unique<OutcomePlay>("MissedCriminalUI", "tryAgainButton", -1, "missed"));
    bot.Add(std::make_unique<OutcomePlay>("RefusedClientUI", "actionButton", -1, "refused"));
    bot.Add(std::make_unique<GrindingPlay>());
    bot.Add(std::make_unique<ChipPlay>());
    bot.Add(std::make_unique<PaintPlay>());
    const double mistakes = (1 - rightDecisions) / 2;
    bot.Add(std::make_unique<TypePlay>("name", "LetterKeyboardUI.isUIEnabled",
                                       "TypingStage.id.ClientName", mistakes,
                                       "ABCDEFGHIJKLMNOPQRSTUVWXYZ"));
    bot.Add(std::make_unique<TypePlay>("PIN", "NumberKeyboardUI.isUIEnabled", "PinCheck.pinCode",
                                       mistakes, "0123456789"));
    bot.Add(std::make_unique<LevelEndPlay>("LevelCompletedUI", true));
    bot.Add(std::make_unique<LevelEndPlay>("PinCheckFailedUI", false));
}

}  // namespace teller
