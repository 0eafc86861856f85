/*
 * Runs a parsed play script against the live game, in two ways. Set commands are applied to each
 * scene as it is activated, wherever they stand in the script; the others run in order from
 * OnUpdate, which calls Step on the current command until it reports done. elapsed_ is the game
 * time spent on that command, and the pointer and typing members carry a finger or a half-typed
 * text from one frame to the next. The run ends when exitCode_ gets a value: 1 at the first
 * failure, 0 after the last command if each Set found its type.
 */
#include "platform/play/PlayRunner.h"

#include <fmt/format.h>

#include <cmath>
#include <ostream>

#include "platform/base/Utf8.h"
#include "platform/di/Container.h"
#include "platform/di/InspectRoots.h"
#include "platform/input/InputSystem.h"
#include "platform/play/Overrides.h"
#include "platform/play/ScreenQuery.h"
#include "platform/scene/Inspector.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/FloatingJoystick.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScriptedTaps.h"
#include "platform/world/SceneManager.h"

namespace teller {

namespace {

constexpr float kTapWaitSeconds = 30;
const Vec2 kReferenceCanvas{1080, 1920};  // the canvas units of drag and press

// "Type.rest.of.path" split at the first dot.
std::pair<std::string, std::string> SplitRoot(const std::string& path) {
    const auto dot = path.find('.');
    if (dot == std::string::npos)
        return {path, {}};
    return {path.substr(0, dot), path.substr(dot + 1)};
}

bool PushesInput(const PlayCommand& c) {
    using Kind = PlayCommand::Kind;
    return c.kind == Kind::Tap || c.kind == Kind::Key || c.kind == Kind::Type ||
           c.kind == Kind::Joystick || c.kind == Kind::Drag || c.kind == Kind::Press ||
           c.kind == Kind::Release;
}

}  // namespace

PlayRunner::PlayRunner(Engine& engine, SceneManager& scenes, InputSystem& input,
                       std::vector<PlayCommand> commands, std::ostream& out)
    : engine_(engine),
      scenes_(scenes),
      input_(input),
      commands_(std::move(commands)),
      setMatched_(commands_.size(), false),
      out_(out) {}

// The Sets run again for each scene, in script order, so of two for the same field the later one
// wins.
void PlayRunner::OnSceneActivated(Engine&, Scene& scene) {
    for (const PlayCommand& c : commands_)
        if (c.kind == PlayCommand::Kind::Set)
            ApplySet(c, scene);
}

void PlayRunner::ApplySet(const PlayCommand& c, Scene& scene) {
    try {
        // The index comes from the address, so c must be an element of commands_ itself, never a
        // copy. One scene with a match is enough; the others may lack the type.
        if (ApplyOverride(scene, c.path, c.value) > 0)
            setMatched_[&c - commands_.data()] = true;
    } catch (const std::exception& e) {
        Fail(c, e.what());
    }
}

PlayValue PlayRunner::ReadPath(const std::string& path) const {
    return ReadPlayPath(engine_, scenes_, path);
}

GameObject* PlayRunner::ObjectAtPath(const std::string& path) const {
    return ObjectAtPlayPath(engine_, scenes_, path);
}

void PlayRunner::Fail(const PlayCommand& c, const std::string& what) {
    if (exitCode_)
        return;
    out_ << "play: line " << c.line << ": " << what << std::endl;
    exitCode_ = 1;
}

void PlayRunner::OnUpdate(Engine& engine) {
    if (exitCode_)
        return;
    // A script that sets a field of a type no scene has is a typo, not a designer's override.
    while (next_ < commands_.size()) {
        const PlayCommand& c = commands_[next_];
        bool done = false;
        // An exception from a step, such as a path that does not resolve, fails the script here
        // rather than leaving the update.
        try {
            done = Step(c);
        } catch (const std::exception& e) {
            Fail(c, e.what());
        }
        // Looked at before done, because a step that failed may return either value.
        if (exitCode_)
            return;
        if (!done) {
            // Added after the step, so a command sees 0 on its first try. A wait of 1 s at 0.25 s
            // a frame is tried at 0, 0.25, 0.5, 0.75 and 1, and ends on the fifth update.
            elapsed_ += engine.time().deltaTime();
            return;
        }
        ++next_;
        elapsed_ = 0;
        // Input pushed now is dispatched at the start of the next frame; the next command checks
        // what it did, as a player sees the result of a tap only afterwards.
        if (PushesInput(c))
            return;
    }
    // Can be judged only now, as a scene activated late in the script may be the one that has the
    // type.
    for (std::size_t i = 0; i < commands_.size(); ++i)
        if (commands_[i].kind == PlayCommand::Kind::Set && !setMatched_[i]) {
            Fail(commands_[i],
                 "set: no " + SplitRoot(commands_[i].path).first + " in any scene or template");
            return;
        }
    out_ << "play: ok" << std::endl;
    exitCode_ = 0;
}

bool PlayRunner::Step(const PlayCommand& c) {
    using Kind = PlayCommand::Kind;
    switch (c.kind) {
        case Kind::Set:
            return true;  // applied as scenes arrive
        case Kind::Wait:
            return elapsed_ + 1e-6f >= c.seconds;
        case Kind::Print: {
            // Read first: a path that fails reports on a line of its own, not after "PATH = ".
            const std::string value = ReadPath(c.path).ToString();
            out_ << c.path << " = " << value << std::endl;
            return true;
        }
        case Kind::Expect: {
            const PlayValue actual = ReadPath(c.path);
            const auto holds = Compare(actual, c.op, c.value);
            if (!holds)
                Fail(c, fmt::format("expect {} {} {}: cannot compare with {}", c.path,
                                    ToString(c.op), c.value.ToString(), actual.ToString()));
            else if (!*holds)
                Fail(c, fmt::format("expect {} {} {} failed: it is {}", c.path, ToString(c.op),
                                    c.value.ToString(), actual.ToString()));
            return true;
        }
        case Kind::Until: {
            PlayValue actual;
            try {
                actual = ReadPath(c.path);
            } catch (const InspectError& e) {
                // What the path names may come with a later scene or spawn; wait for it too.
                if (elapsed_ < c.seconds)
                    return false;
                Fail(c, fmt::format("until {} {} {} timed out after {} s: {}", c.path,
                                    ToString(c.op), c.value.ToString(), c.seconds, e.what()));
                return true;
            }
            const auto holds = Compare(actual, c.op, c.value);
            if (!holds) {
                Fail(c, fmt::format("until {} {} {}: cannot compare with {}", c.path,
                                    ToString(c.op), c.value.ToString(), actual.ToString()));
                return true;
            }
            if (*holds)
                return true;
            // Tested after the comparison, so a condition that comes true on the very last try
            // still passes. The false returned after Fail does not prolong the wait, as OnUpdate
            // looks at exitCode_ first.
            if (elapsed_ >= c.seconds)
                Fail(c,
                     fmt::format("until {} {} {} timed out after {} s: it is {}", c.path,
                                 ToString(c.op), c.value.ToString(), c.seconds, actual.ToString()));
            return false;
        }
        case Kind::Tap:
            return StepTap(c);
        case Kind::Joystick:
            return StepJoystick(c);
        case Kind::Key:
            return StepKey(c);
        case Kind::Drag:
            return StepDrag(c);
        case Kind::Press:
            return StepPress(c);
        case Kind::Release:
            return StepRelease(c);
        case Kind::Type:
            return StepType(c);
        case Kind::Screenshot:
            if (!screenshot_) {
                Fail(c, "screenshot: this run draws nothing (headless)");
                return true;
            }
            screenshot_(c.path);
            return true;
    }
    return true;
}

bool PlayRunner::StepTap(const PlayCommand& c) {
    GameObject* button = nullptr;
    try {
        button = ObjectAtPath(c.path);
    } catch (const InspectError&) {
        // The panel may not exist yet; keep waiting like for a hidden button.
    }
    // A button that is ready but cannot be hit fails at once; only one that is missing, inactive
    // or scaled away is waited for.
    if (button && IsReadyForTap(*button)) {
        if (!TapElement(input_, *button))
            Fail(c, "tap: " + c.path + " is not on screen");
        return true;
    }
    if (elapsed_ >= kTapWaitSeconds)
        Fail(c, fmt::format("tap: {} was not shown within {} s (it is {})", c.path, kTapWaitSeconds,
                            button ? (button->activeInHierarchy() ? "scaled away" : "inactive")
                                   : "missing"));
    return false;
}

// Takes at least two updates: one presses and pushes the stick, a later one lets go.
// joystickPointer_ tells them apart, with a negative value meaning no finger is down.
bool PlayRunner::StepJoystick(const PlayCommand& c) {
    Scene* scene = engine_.activeScene();
    FloatingJoystick* stick = scene ? scene->FindComponent<FloatingJoystick>(false) : nullptr;
    if (joystickPointer_ < 0) {
        if (!stick || !IsShown(stick->gameObject())) {
            if (elapsed_ >= kTapWaitSeconds)
                Fail(c, "joystick: no joystick is shown");
            return false;
        }
        const auto& rect = *stick->gameObject().GetComponent<RectTransform>();
        const Mat4 toScreen = rect.LocalToScreen();
        const Vec2 centre = rect.ScreenCenter();
        // The matrix also moves points, so the mapped origin is taken away again to leave only the
        // deflection, in pixels from the centre.
        const Vec2 origin = Vec2(toScreen * Vec4(0, 0, 0, 1));
        const Vec2 offset =
            Vec2(toScreen * Vec4(c.horizontal * stick->radius, c.vertical * stick->radius, 0, 1)) -
            origin;
        joystickPointer_ = input_.PressAt(centre);
        input_.MoveTo(joystickPointer_, centre + offset);
        // The hold is timed from the press, without the time spent waiting for the stick to show.
        elapsed_ = 0;
        return false;
    }
    if (elapsed_ + 1e-6f < c.seconds)
        return false;
    input_.Release(joystickPointer_);
    joystickPointer_ = -1;
    return true;
}

Button* PlayRunner::ShownKey(const std::string& key) const {
    Scene* scene = engine_.activeScene();
    if (!scene)
        return nullptr;
    // The first match that is ready counts, so the same key on a hidden keypad is passed over.
    for (Button* b : scene->FindComponents<Button>(false))
        if (KeyEvent::Same(b->key, key) && IsReadyForTap(b->gameObject()))
            return b;
    return nullptr;
}

bool PlayRunner::StepKey(const PlayCommand& c) {
    if (Button* b = ShownKey(c.path)) {
        TapElement(input_, b->gameObject());
        return true;
    }
    if (elapsed_ >= kTapWaitSeconds)
        Fail(c, "key: no on-screen key " + c.path + " is shown");
    return false;
}

std::vector<std::string> PlayRunner::KeysToType(const PlayCommand& c) const {
    // An empty path means the text stands in the command itself as a string value; "12" gives two
    // keys, one for each character.
    const std::string text = c.path.empty() ? std::get<std::string>(c.value.value)
                                            : ReadPlayText(engine_, scenes_, c.path);
    std::vector<std::string> keys;
    for (const char32_t ch : DecodeUtf8(text))
        keys.push_back(KeyEvent::FromCharacter(ch).key);
    return keys;
}

bool PlayRunner::StepType(const PlayCommand& c) {
    if (!typing_) {
        // Read once as the command starts, so a text that changes while being typed does not shift
        // typed_ against it.
        typing_ = KeysToType(c);
        typed_ = 0;
    }
    if (typed_ < typing_->size()) {
        const std::string& key = (*typing_)[typed_];
        Button* b = ShownKey(key);
        if (!b) {
            if (elapsed_ >= kTapWaitSeconds)
                Fail(c, fmt::format("type: no on-screen key {} is shown (after {} of {} keys)", key,
                                    typed_, typing_->size()));
            return false;
        }
        TapElement(input_, b->gameObject());
        ++typed_;
        // The wait starts again for each key, so a long text has no time limit as a whole.
        elapsed_ = 0;
        // One key a frame, so that each tap is handled before the next; the last one ends the
        // command, and the runner then ends the frame as after any tap.
        if (typed_ < typing_->size())
            return false;
    }
    // Also reached at once by an empty text. Clearing the keys lets the next Type command read its
    // own.
    typing_.reset();
    return true;
}

// Worked out anew at each call, so a drag follows a screen that changes size on its way.
Vec2 PlayRunner::CanvasToScreen(float x, float y) const {
    return Vec2(x, y) * Canvas::ScaleFor(engine_.screen().size(), kReferenceCanvas);
}

bool PlayRunner::StepDrag(const PlayCommand& c) {
    const Vec2 from = CanvasToScreen(c.x1, c.y1);
    const Vec2 to = CanvasToScreen(c.x2, c.y2);
    if (dragPointer_ < 0) {
        dragPointer_ = input_.PressAt(from);
        elapsed_ = 0;
        return false;
    }
    // The finger moves by game time, one step a frame, so slow motion drags slowly too.
    if (elapsed_ + 1e-6f < c.seconds) {
        // From x 100 to 300 over 1 s, the finger is at 150 after 0.25 s. A drag of 0 s never
        // divides: it goes straight to the end on its second update.
        input_.MoveTo(dragPointer_, from + (to - from) * static_cast<float>(elapsed_ / c.seconds));
        return false;
    }
    // The last step usually stops short, so the finger is put exactly on the end before it lifts.
    input_.MoveTo(dragPointer_, to);
    input_.Release(dragPointer_);
    dragPointer_ = -1;
    return true;
}

bool PlayRunner::StepPress(const PlayCommand& c) {
    // One finger is kept for press, so a second press lifts the first. It stays down over later
    // commands until a release.
    if (pressPointer_ >= 0)
        input_.Release(pressPointer_);
    pressPointer_ = input_.PressAt(CanvasToScreen(c.x1, c.y1));
    return true;
}

bool PlayRunner::StepRelease(const PlayCommand& c) {
    if (pressPointer_ < 0) {
        Fail(c, "release: no finger is pressed");
        return true;
    }
    input_.Release(pressPointer_);
    pressPointer_ = -1;
    return true;
}

}  // namespace teller
