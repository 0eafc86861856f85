/*
 * Freezes the game by setting the engine's time scale to 0 and pausing the audio mixer, with a
 * panel instantiated from a template over the active scene. Focus loss and Escape lead to Pause,
 * while Escape or the panel's button leads to Resume. ShowError uses the same freeze but latches
 * errorShown_, after which Pause and Escape do nothing.
 */
#include "app/Pause.h"

#include <stdexcept>

#include "platform/audio/Audio.h"
#include "platform/di/ComponentRegistry.h"
#include "platform/input/InputSystem.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "platform/world/Instantiate.h"
#include "platform/world/SceneManager.h"

namespace teller {

TELLER_REGISTER_COMPONENT(PausePanel);
TELLER_REGISTER_COMPONENT(ErrorPanel);

void PausePanel::Reflect(Fields& f) {
    f("resumeButton", resumeButton);
}

void ErrorPanel::Reflect(Fields& f) {
    f("message", message);
    f("quitButton", quitButton);
}

PauseSystem::PauseSystem(Engine& engine, SceneManager& scenes)
    : engine_(engine), scenes_(scenes), panels_(ReadScene(scenes.assets(), kSceneName)) {
    // Checking both names here lets ShowPanel and ShowError dereference Template's result without
    // a null test.
    for (const char* name : {"PausePanel", "ErrorPanel"})
        if (!Template(name))
            throw std::runtime_error(panels_.file + ": no template \"" + name + "\"");
    // Only losing focus acts; regaining it leaves the game paused until the player resumes.
    focus_ = engine_.ApplicationFocusEvent.Add([this](bool has) {
        if (!has)
            Pause();
    });
}

GameObject* PauseSystem::Template(const char* name) const {
    for (const auto& t : panels_.templates)
        if (t->name() == name)
            return t.get();
    return nullptr;
}

void PauseSystem::OnInput(Engine& engine) {
    if (errorShown_)
        return;
    // Returning at the first Escape means two presses in one frame toggle the pause once, not
    // twice.
    for (const KeyEvent& key : engine.RequireSystem<InputSystem>().keysThisFrame())
        if (KeyEvent::Same(key.key, "Escape")) {
            if (paused_)
                Resume();
            else
                Pause();
            return;
        }
}

void PauseSystem::Pause() {
    // A second Pause must stop here, or it would save the frozen scale 0 in scaleBefore_ and
    // Resume would restore 0.
    if (paused_ || errorShown_)
        return;
    paused_ = true;
    scaleBefore_ = engine_.time().timeScale();
    engine_.time().SetTimeScale(0);
    if (Audio* audio = engine_.GetSystem<Audio>())
        audio->mixer().SetPaused(true);
    if (Scene* scene = engine_.activeScene())
        ShowPanel(*scene);
    engine_.ApplicationPauseEvent.Raise(true);
}

// Undoes Pause. With a scale of 0.5 before the pause, Resume finds 0 and puts 0.5 back; had the
// game set 1 meanwhile, 1 stays.
void PauseSystem::Resume() {
    if (!paused_)
        return;
    paused_ = false;
    if (GameObject* panel = shown_.Get())
        if (Scene* scene = engine_.activeScene())
            scene->Destroy(*panel);
    shown_ = {};
    // A scale the game changed meanwhile (a level shell that froze time) is the game's to keep.
    if (engine_.time().timeScale() == 0)
        engine_.time().SetTimeScale(scaleBefore_);
    if (Audio* audio = engine_.GetSystem<Audio>())
        audio->mixer().SetPaused(false);
    engine_.ApplicationPauseEvent.Raise(false);
}

void PauseSystem::OnSceneActivated(Engine&, Scene& scene) {
    // The panel went with the old scene; a pause outlasts a scene switch.
    if (paused_)
        ShowPanel(scene);
}

void PauseSystem::ShowPanel(Scene& scene) {
    GameObject& panel =
        di::Instantiate(scenes_.projectContainer(), scene, *Template("PausePanel"), Vec3(0));
    shown_ = &panel;
    if (auto* p = panel.GetComponent<PausePanel>())
        if (Button* resume = p->resumeButton.Get())
            resume_ = resume->onClick.Add([this] { Resume(); });
}

bool PauseSystem::ShowError(const std::string& message, std::function<void()> quit) {
    Scene* scene = engine_.activeScene();
    // If an error is already up, this returns true and keeps the first message and quit action.
    if (!scene || errorShown_)
        return scene != nullptr;
    // Must run before the freeze below: it removes the pause panel and raises the resume event,
    // but may also restore a nonzero scale.
    Resume();
    errorShown_ = true;
    GameObject& panel =
        di::Instantiate(scenes_.projectContainer(), *scene, *Template("ErrorPanel"), Vec3(0));
    // Nothing of the game moves behind it.
    engine_.time().SetTimeScale(0);
    if (auto* p = panel.GetComponent<ErrorPanel>()) {
        if (Text* text = p->message.Get())
            text->text = message;
        if (Button* button = p->quitButton.Get())
            quit_ = button->onClick.Add(std::move(quit));
    }
    return true;
}

}  // namespace teller
