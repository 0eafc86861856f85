#include "app/AutoPlay.h"

#include <memory>
#include <string>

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
        // Until a crafting stage is in the game, an allowed honest client has nowhere to go:
        // honest clients are refused then.
        const bool canCraft = turn.Read("GrindingStage").has_value();
        const bool allow = genuine ? right && canCraft : !right;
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
        turn.LevelEnded(outcome_);
        turn.Tap(button_);
    }

private:
    std::string panel_, button_;
    int sign_;
    std::string outcome_;
};

}  // namespace

void AddGameStrategies(AutoPlayer& bot, double rightDecisions) {
    bot.Add(std::make_unique<SaveProblemPlay>());
    bot.Add(std::make_unique<StartPlay>());
    bot.Add(std::make_unique<IDCheckPlay>(rightDecisions));
    bot.Add(std::make_unique<OutcomePlay>("CopsGrabCriminalUI", "nextLevelButton", 1, "caught"));
    bot.Add(std::make_unique<OutcomePlay>("MissedCriminalUI", "tryAgainButton", -1, "missed"));
    bot.Add(std::make_unique<OutcomePlay>("RefusedClientUI", "actionButton", -1, "refused"));
}

}  // namespace teller
