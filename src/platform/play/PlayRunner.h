#pragma once
// PlayRunner: plays a script against the running game, one command after another, through the
// same input the player uses. An engine system: taps and drags go into the input queue, waits
// count game time, checks read reflected fields by path.
//
// The runner ends with `play: ok` (exit code 0) or with `play: line N: ...` naming what failed
// and the value it found (exit code 1). `set` commands are applied to every instance of their
// type in each scene as it arrives, and to its templates, before any of them is enabled.

#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "platform/play/PlayScript.h"
#include "platform/play/ScreenQuery.h"
#include "platform/runtime/Engine.h"

namespace teller {

class Button;
class InputSystem;
class SceneManager;
class GameObject;

class PlayRunner : public EngineSystem {
public:
    using ScreenshotWriter = std::function<void(const std::string& file)>;

    PlayRunner(Engine& engine, SceneManager& scenes, InputSystem& input,
               std::vector<PlayCommand> commands, std::ostream& out);

    // Runs after the game's own update so that checks see this frame's state.
    int order() const override { return 500; }
    void OnUpdate(Engine& engine) override;
    void OnSceneActivated(Engine& engine, Scene& scene) override;

    void SetScreenshotWriter(ScreenshotWriter writer) { screenshot_ = std::move(writer); }

    bool finished() const { return exitCode_.has_value(); }
    int exitCode() const { return exitCode_.value_or(0); }

    // Reads a path as a script value: `scene`, or a type (or object) then fields.
    PlayValue ReadPath(const std::string& path) const;

private:
    // The paths it asks every frame, found once while the scene stays as it is.
    mutable PlayPathCache paths_;
    void Fail(const PlayCommand& c, const std::string& what);
    // Runs the current command for this frame; true when it is done.
    bool Step(const PlayCommand& c);
    bool StepTap(const PlayCommand& c);
    bool StepJoystick(const PlayCommand& c);
    bool StepKey(const PlayCommand& c);
    bool StepDrag(const PlayCommand& c);
    bool StepPress(const PlayCommand& c);
    bool StepRelease(const PlayCommand& c);
    Vec2 CanvasToScreen(float x, float y) const;
    bool StepType(const PlayCommand& c);
    // The shown, listened-to button bound to that key, or null.
    Button* ShownKey(const std::string& key) const;
    // The key of each character that a type command names, read now.
    std::vector<std::string> KeysToType(const PlayCommand& c) const;
    GameObject* ObjectAtPath(const std::string& path) const;
    void ApplySet(const PlayCommand& c, Scene& scene);

    Engine& engine_;
    SceneManager& scenes_;
    InputSystem& input_;
    std::vector<PlayCommand> commands_;
    std::vector<bool> setMatched_;
    std::ostream& out_;
    ScreenshotWriter screenshot_;
    std::size_t next_ = 0;
    float elapsed_ = 0;      // game time in the current command
    float realElapsed_ = 0;  // unscaled time in it
    bool TimedOut(const PlayCommand& c) const;
    int joystickPointer_ = -1;
    int dragPointer_ = -1;   // the finger of the running drag
    int pressPointer_ = -1;  // the finger of the last press, until its release
    std::optional<std::vector<std::string>> typing_;  // the keys of the type command under way
    std::size_t typed_ = 0;
    std::optional<int> exitCode_;
};

}  // namespace teller
