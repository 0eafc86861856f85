#pragma once
// The game's pause, and the panel that stops it when a scene cannot be loaded.
//
// PauseSystem pauses the game when the window loses the player (ApplicationFocusEvent false:
// focus lost, minimised, sent to the background) and when Escape or the back key is pressed:
// the time scale goes to 0, the sounds hold where they are, and a copy of the template
// "PausePanel" covers the scene until its RESUME button (or Escape again) brings the game back
// at the time scale it had. The device reports nothing headless, so a headless run pauses only
// when a play script says `focus lost`. The panels come from scenes/AppPanels.scene.json, read
// once at start.
//
// A paused game raises ApplicationPauseEvent(true), and (false) when it resumes.

#include <functional>
#include <string>

#include "platform/base/Event.h"
#include "platform/base/Object.h"
#include "platform/runtime/Engine.h"
#include "platform/scene/Component.h"
#include "platform/world/SceneReader.h"

namespace teller {

class Button;
class SceneManager;
class Text;

class PausePanel : public Component {
public:
    TELLER_COMPONENT(PausePanel)
    Ref<Button> resumeButton;
    void Reflect(Fields& f) override;
};

class ErrorPanel : public Component {
public:
    TELLER_COMPONENT(ErrorPanel)
    Ref<Text> message;
    Ref<Button> quitButton;
    void Reflect(Fields& f) override;
};

class PauseSystem : public EngineSystem {
public:
    static constexpr const char* kSceneName = "AppPanels";

    // Reads the panels' data now; a fault in it is a DataError, as for any scene.
    PauseSystem(Engine& engine, SceneManager& scenes);

    // After the input system: this frame's keys are known.
    int order() const override { return -50; }
    void OnInput(Engine& engine) override;
    void OnSceneActivated(Engine& engine, Scene& scene) override;

    void Pause();
    void Resume();
    bool paused() const { return paused_; }

    // Stops the game with a message the player can read, and a button that calls `quit`.
    // False when the panel cannot be shown (no scene).
    bool ShowError(const std::string& message, std::function<void()> quit);

private:
    void ShowPanel(Scene& scene);
    GameObject* Template(const char* name) const;

    Engine& engine_;
    SceneManager& scenes_;
    PreparedScene panels_;
    bool paused_ = false;
    float scaleBefore_ = 1;
    Ref<GameObject> shown_;
    Subscription focus_;
    Subscription resume_;
    Subscription quit_;
    bool errorShown_ = false;
};

}  // namespace teller
