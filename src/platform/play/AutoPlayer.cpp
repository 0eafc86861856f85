/*
 * Plays the game one move at a time: each frame OnUpdate settles the books, looks for errors,
 * gives way to a player in attract mode, waits for the finger still down, and only then offers the
 * screen to the strategies in the order they were added. A strategy works through an AutoPlayTurn
 * made for that frame; the turn holds nothing of its own and writes to the bot's counters, error
 * list, random source and held pointer. An error recorded during a move ends the run at the next
 * update that is not paused.
 */
#include "platform/play/AutoPlayer.h"

#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>

#include "platform/input/InputSystem.h"
#include "platform/play/ScreenQuery.h"
#include "platform/scene/Inspector.h"
#include "platform/ui/Button.h"
#include "platform/ui/FloatingJoystick.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScriptedTaps.h"
#include "platform/world/SceneManager.h"

namespace teller {

// The second number in statm is the resident size in pages, so 1000 pages of 4096 bytes give 4000
// kB. A file that cannot be read gives 0.
long ResidentMemoryKb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    if (!(statm >> pages >> resident))
        return 0;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// ---- AutoPlayTurn ----

std::optional<PlayValue> AutoPlayTurn::Read(const std::string& path) const {
    // A path that names nothing yet is an ordinary answer for a strategy, so the InspectError ends
    // here; other exceptions pass through.
    try {
        return ReadPlayPath(engine_, scenes_, path, &bot_.paths_);
    } catch (const InspectError&) {
        return std::nullopt;
    }
}

std::optional<std::string> AutoPlayTurn::Text(const std::string& path) const {
    try {
        return ReadPlayText(engine_, scenes_, path, &bot_.paths_);
    } catch (const InspectError&) {
        return std::nullopt;
    }
}

Vec2 AutoPlayTurn::ScreenSize() const {
    return engine_.screen().size();
}

bool AutoPlayTurn::IsTrue(const std::string& path) const {
    const auto v = Read(path);
    // The variants must match in type as well as value, so a path that reads as the integer 1 is
    // not true.
    return v && v->value == PlayValue{true}.value;
}

std::optional<long long> AutoPlayTurn::Integer(const std::string& path) const {
    const auto v = Read(path);
    if (!v)
        return std::nullopt;
    if (const auto* i = std::get_if<long long>(&v->value))
        return *i;
    return std::nullopt;
}

GameObject* AutoPlayTurn::Ready(std::string_view path) const {
    try {
        GameObject* object = ObjectAtPlayPath(engine_, scenes_, path, &bot_.paths_);
        return object && IsReadyForTap(*object) ? object : nullptr;
    } catch (const InspectError&) {
        return nullptr;
    }
}

bool AutoPlayTurn::Tap(std::string_view path) {
    GameObject* object = Ready(path);
    return object && TapElement(input_, *object);
}

bool AutoPlayTurn::HoldJoystick(const std::string& path, float horizontal, float vertical,
                                float seconds) {
    GameObject* object = Ready(path);
    const FloatingJoystick* stick = object ? object->GetComponent<FloatingJoystick>() : nullptr;
    const RectTransform* rect = object ? object->GetComponent<RectTransform>() : nullptr;
    if (!stick || !rect)
        return false;
    const Mat4 toScreen = rect->LocalToScreen();
    const Vec2 centre = rect->ScreenCenter();
    const Vec2 origin = Vec2(toScreen * Vec4(0, 0, 0, 1));
    // Mapping the local origin too and subtracting it leaves a pure offset: radius 100, horizontal
    // 0.5 and a canvas drawn at twice its size move the finger 100 pixels from the centre.
    const Vec2 offset =
        Vec2(toScreen * Vec4(horizontal * stick->radius, vertical * stick->radius, 0, 1)) - origin;
    bot_.heldPointer_ = input_.PressAt(centre);
    input_.MoveTo(bot_.heldPointer_, centre + offset);
    // OnUpdate counts this down in game time and lifts the finger; until then no strategy plays.
    bot_.holdLeft_ = seconds;
    return true;
}

void AutoPlayTurn::Drag(float fromX, float fromY, float toX, float toY, float seconds) {
    input_.Drag({fromX, fromY}, {toX, toY}, seconds);
}

bool AutoPlayTurn::Key(const std::string& key) {
    Scene* scene = engine_.activeScene();
    if (!scene)
        return false;
    for (Button* b : scene->FindComponents<Button>(false))
        if (KeyEvent::Same(b->key, key) && IsReadyForTap(b->gameObject()))
            return TapElement(input_, b->gameObject());
    return false;
}

bool AutoPlayTurn::Chance(double probability) {
    return std::uniform_real_distribution<double>(0, 1)(bot_.random_) < probability;
}

int AutoPlayTurn::Pick(int count) {
    // A count of 3 gives 0 to 2; zero or less is taken as 1 and gives 0, as the distribution needs
    // a range that is not reversed.
    return std::uniform_int_distribution<int>(0, std::max(count, 1) - 1)(bot_.random_);
}

// With 50 levels the memory is read as the 5th ends, with fewer than 20 as the first ends.
void AutoPlayTurn::LevelEnded(const std::string& outcome) {
    ++bot_.outcomes_[outcome];
    // Measured a tenth of the way in, once caches and the allocator have settled.
    if (++bot_.levels_ == std::max(1, bot_.options_.levels / 10))
        bot_.residentStartKb_ = ResidentMemoryKb();
}

void AutoPlayTurn::Outcome(const std::string& outcome) {
    ++bot_.outcomes_[outcome];
}

void AutoPlayTurn::ExpectMoneyChange(int amount) {
    // A loss takes no more than there is: with 30 expected, a change of -50 leaves 0, not -20.
    bot_.expectedMoney_ = std::max<long long>(0, bot_.expectedMoney_ + amount);
}

void AutoPlayTurn::CheckWallet() {
    const auto money = Integer(bot_.options_.walletPath);
    if (bot_.moneyKnown_ && money && *money != bot_.expectedMoney_)
        Fail(fmt::format("{} is {}, but the amounts paid and taken add up to {}",
                         bot_.options_.walletPath, *money, bot_.expectedMoney_));
}

void AutoPlayTurn::Fail(const std::string& what) {
    bot_.errors_.push_back(what);
}

// ---- AutoPlayer ----

AutoPlayer::AutoPlayer(Engine& engine, SceneManager& scenes, InputSystem& input,
                       AutoPlayOptions options)
    : engine_(engine),
      scenes_(scenes),
      input_(input),
      options_(std::move(options)),
      random_(options_.seed) {
    // Resuming catches up with the device event count, so the touch that resumed the game does not
    // look like a player taking over in OnUpdate. The exchange to -1 keeps the pointer from being
    // released twice.
    pause_ = engine_.ApplicationPauseEvent.Add([this](bool paused) {
        paused_ = paused;
        if (paused && heldPointer_ >= 0)
            input_.Release(std::exchange(heldPointer_, -1));
        if (!paused)
            deviceEventsSeen_ = input_.deviceEvents();
    });
}

void AutoPlayer::Add(std::unique_ptr<AutoPlayStrategy> strategy) {
    strategies_.push_back(std::move(strategy));
}

void AutoPlayer::OnUpdate(Engine& engine) {
    if (finished_ || paused_)
        return;
    AutoPlayTurn turn(*this, engine_, scenes_, input_);
    if (!moneyKnown_) {
        if (const auto money = turn.Integer(options_.walletPath)) {
            expectedMoney_ = *money;
            moneyKnown_ = true;
        }
    }
    if (engine.unobservedErrors() > 0)
        errors_.push_back("a game sequence ended with an error (see the log)");
    if (!errors_.empty() || levels_ >= options_.levels) {
        finished_ = true;
        return;
    }

    if (options_.attract) {
        const auto now = std::chrono::steady_clock::now();
        if (input_.deviceEvents() != deviceEventsSeen_) {
            // The player is back: let go of the joystick and hand over.
            deviceEventsSeen_ = input_.deviceEvents();
            lastPlayerInput_ = now;
            playerTouched_ = true;
            if (heldPointer_ >= 0)
                input_.Release(std::exchange(heldPointer_, -1));
            return;
        }
        // Before the first touch the bot plays at once; the idle wait applies only after one.
        if (playerTouched_ &&
            now - lastPlayerInput_ < std::chrono::duration<float>(options_.idleSeconds))
            return;
    }

    if (heldPointer_ >= 0) {
        holdLeft_ -= engine.time().deltaTime();
        if (holdLeft_ <= 0)
            input_.Release(std::exchange(heldPointer_, -1));
        return;
    }
    // The last finger is still moving, or its tap waits for the next input phase.
    if (input_.isScripting())
        return;
    for (const auto& strategy : strategies_) {
        if (!strategy->Wants(turn))
            continue;
        idle_ = 0;
        // Kept as a view, so name() must return text that lives as long as the bot, such as a
        // literal.
        lastStrategy_ = strategy->name();
        strategy->Play(turn);
        return;
    }
    // Only frames in which no strategy wants the screen add up; one that wants it resets the count
    // even if it makes no move.
    idle_ += engine.time().deltaTime();
    if (idle_ > options_.stuckSeconds && !options_.attract)
        errors_.push_back(
            fmt::format("stuck: nothing to play for {} s of game time on scene \"{}\"",
                        options_.stuckSeconds, scenes_.activeSceneName()));
}

// The wallet is read afresh here, and a path that cannot be read leaves "unknown" in the line.
std::string AutoPlayer::Summary() const {
    std::string money = "unknown";
    try {
        money = ReadPlayPath(engine_, scenes_, options_.walletPath).ToString();
    } catch (const InspectError&) {
    }
    std::string outcomes;
    for (const auto& [name, count] : outcomes_)
        outcomes += fmt::format("{}{} {}", outcomes.empty() ? "" : ", ", name, count);
    std::string text = fmt::format(
        "autoplay: {} levels ({}); money {} (expected {}); errors {}; resident memory {} MB -> {} "
        "MB",
        levels_, outcomes.empty() ? "none" : outcomes, money, expectedMoney_, errors_.size(),
        residentStartKb_ / 1024, ResidentMemoryKb() / 1024);
    if (!errors_.empty())
        text += "\nautoplay: error: " + errors_.front();
    return text;
}

}  // namespace teller
