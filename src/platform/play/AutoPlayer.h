#pragma once
// AutoPlayer: a bot that plays the running game through the input a player uses (taps on
// buttons, the on-screen joystick, drags, keys), and keeps the books of what it saw.
//
// The game gives it strategies, one per kind of screen: each says whether it wants to play what
// is shown now (a panel, a stage) and plays one move. Every frame the first strategy that wants
// the screen plays, unless the last move's finger is still moving. A strategy decides from what
// is on screen (shown panels, values read by play-script path); its moves go through
// InputSystem, so a covered or hidden button is missed, as by a person.
//
//   AutoPlayer& bot = engine.EmplaceSystem<AutoPlayer>(engine, scenes, input, options);
//   bot.Add(std::make_unique<StartStrategy>());
//   ...
//   if (bot.finished()) std::cout << bot.Summary() << "\n";
//
// It finishes once `levels` levels have ended (strategies report them), or with an error: a
// strategy's (a wallet that does not add up, a save that cannot be retried), an error of a
// sequence nobody awaited, or nothing to play for `stuckSeconds` of game time. In attract mode
// (a window run) it hands over at the player's first touch or key and plays again once the
// player has left the game alone for a while. While the game is paused (ApplicationPauseEvent)
// it lets go of the screen and waits; what the player does to resume is no hand-over.

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Math.h"
#include "platform/play/PlayScript.h"
#include "platform/play/ScreenQuery.h"
#include "platform/runtime/Engine.h"

namespace teller {

class GameObject;
class InputSystem;
class SceneManager;
class AutoPlayer;

struct AutoPlayOptions {
    int levels = 1;
    std::uint64_t seed = 1;
    // How often a decision is the right one (the rest are wrong on purpose).
    double rightDecisions = 0.7;
    float stuckSeconds = 180;  // game time with nothing to play
    // Attract mode: play from the start, hand over at the player's first touch or key, and play
    // again once the player has left it alone for `idleSeconds` of real time.
    bool attract = false;
    float idleSeconds = 30;
    // Where the books find the money, read once at the start and checked by CheckWallet.
    std::string walletPath = "Wallet.Money";
};

// What a strategy sees and how it moves.
class AutoPlayTurn {
public:
    AutoPlayTurn(AutoPlayer& bot, Engine& engine, const SceneManager& scenes, InputSystem& input)
        : bot_(bot), engine_(engine), scenes_(scenes), input_(input) {}

    // A value by play-script path; empty when nothing answers to it (yet).
    std::optional<PlayValue> Read(const std::string& path) const;
    bool IsTrue(const std::string& path) const;
    // What a path reads as text (a name, the digits of a PIN); empty when nothing answers.
    std::optional<std::string> Text(const std::string& path) const;
    // The screen in pixels, for drags.
    Vec2 ScreenSize() const;
    std::optional<long long> Integer(const std::string& path) const;
    // The element a path names when it is shown and ready for a finger, else null.
    GameObject* Ready(std::string_view path) const;

    // Moves, as a finger would: each lands in the next frame's input phase.
    bool Tap(std::string_view path);
    // Holds the joystick named by path at a deflection (-1 to 1) for `seconds`, then lets go.
    bool HoldJoystick(const std::string& path, float horizontal, float vertical, float seconds);
    // Drags from one screen point to another (pixels, origin bottom-left).
    void Drag(float fromX, float fromY, float toX, float toY, float seconds);
    // Taps the shown on-screen key bound to `key` (a character, or a name: "Enter"); false when
    // none is shown.
    bool Key(const std::string& key);

    bool Chance(double probability);
    int Pick(int count);

    // Book-keeping: a level (or visit) ended with an outcome; the money it should have paid
    // (positive) or taken (negative, never below 0) is checked against `walletPath`.
    void LevelEnded(const std::string& outcome);
    // An outcome within a level (an ID check visit that ends without a card): counted, but no
    // level ends.
    void Outcome(const std::string& outcome);
    void ExpectMoneyChange(int amount);
    // Checks the wallet now holds what the changes so far add up to.
    void CheckWallet();
    void Fail(const std::string& what);

    Engine& engine() const { return engine_; }

private:
    AutoPlayer& bot_;
    Engine& engine_;
    const SceneManager& scenes_;
    InputSystem& input_;
};

class AutoPlayStrategy {
public:
    virtual ~AutoPlayStrategy() = default;
    virtual std::string_view name() const = 0;
    // Whether what is on screen is this strategy's to play.
    virtual bool Wants(const AutoPlayTurn& turn) const = 0;
    // One move (or none, to wait a frame).
    virtual void Play(AutoPlayTurn& turn) = 0;
};

class AutoPlayer : public EngineSystem {
public:
    AutoPlayer(Engine& engine, SceneManager& scenes, InputSystem& input, AutoPlayOptions options);

    // After the game's update, like the play runner: it sees this frame's state.
    int order() const override { return 500; }
    void OnUpdate(Engine& engine) override;

    void Add(std::unique_ptr<AutoPlayStrategy> strategy);

    bool finished() const { return finished_; }
    bool failed() const { return !errors_.empty(); }
    int levelsEnded() const { return levels_; }
    // The name of the strategy that played the last move; empty before the first.
    std::string_view lastStrategy() const { return lastStrategy_; }
    // "autoplay: 10 levels (caught 4, missed 3, refused 3); money 80 (expected 80); errors 0;
    //  resident memory 40 MB -> 41 MB" and the first error, if any.
    std::string Summary() const;
    // Resident memory a tenth of the way through the levels, in kB (0 where unknown).
    long residentAtStartKb() const { return residentStartKb_; }

private:
    friend class AutoPlayTurn;

    Engine& engine_;
    SceneManager& scenes_;
    InputSystem& input_;
    AutoPlayOptions options_;
    std::mt19937_64 random_;
    std::vector<std::unique_ptr<AutoPlayStrategy>> strategies_;
    // The paths the strategies ask every frame, found once while the scene stays as it is.
    PlayPathCache paths_;
    std::map<std::string, int> outcomes_;
    std::vector<std::string> errors_;
    int levels_ = 0;
    std::string_view lastStrategy_;
    long long expectedMoney_ = 0;
    bool moneyKnown_ = false;
    float idle_ = 0;  // game time with nothing to play
    bool finished_ = false;
    long residentStartKb_ = 0;
    // Attract mode
    long long deviceEventsSeen_ = 0;
    bool paused_ = false;
    Subscription pause_;
    bool playerTouched_ = false;
    std::chrono::steady_clock::time_point lastPlayerInput_;
    int heldPointer_ = -1;
    float holdLeft_ = 0;
};

// The process's resident memory in kB, from /proc; 0 where unknown.
long ResidentMemoryKb();

}  // namespace teller
