#pragma once
// PlayWorld: a real engine with input, interface and scene manager over the small asset tree
// data/play, and a runner that plays a script against its "Play" scene frame by frame.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "TestPaths.h"
#include "platform/input/InputSystem.h"
#include "platform/play/PlayRunner.h"
#include "platform/runtime/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiSystem.h"
#include "platform/world/SceneManager.h"

namespace teller::fixture {

// Copies `speed` when it is created, shows `window` after `showAfter` game seconds and only
// later (`listenAfter`) starts counting the clicks of `button`, as a panel that grows first.
class PlayProbe : public Component {
public:
    TELLER_COMPONENT(PlayProbe)
    float speed = 1;
    float speedAtCreate = 0;
    int level = 0;
    float showAfter = 0;
    float listenAfter = 0;
    Ref<GameObject> window;
    Ref<Button> button;
    int clicks = 0;
    bool shown = false;

    void Reflect(Fields& f) override;

protected:
    void OnCreate() override { speedAtCreate = speed; }
    void Update() override;

private:
    float age_ = 0;
    bool listening_ = false;
    Subscription clicking_;
};

// Writes down what the keys it listens to type: their keys in order, Backspace taking the last
// one off and Return counted apart. `name`, `pin` and `number` are things a script can type.
class KeyLog : public Component {
public:
    TELLER_COMPONENT(KeyLog)
    std::vector<Ref<Button>> keys;
    std::string typed;
    int entered = 0;
    std::string name;
    std::vector<char16_t> pin;
    int number = 0;

    void Reflect(Fields& f) override;

protected:
    void OnEnable() override;

private:
    std::vector<Subscription> typing_;
};

class PlayWorld {
public:
    static constexpr float kFrame = 1.0f / 60.0f;

    Engine engine{EngineOptions{7, true}};
    InputSystem& input = engine.EmplaceSystem<InputSystem>();
    UiSystem& ui = engine.EmplaceSystem<UiSystem>();
    SceneManager& scenes = engine.EmplaceSystem<SceneManager>(
        engine, AssetRoot::At(std::filesystem::path(TELLER_TEST_DATA) / "play"));
    std::ostringstream out;
    PlayRunner* runner = nullptr;
    int frames = 0;

    // Parses the script, adds the runner and loads the scene; no frame has run yet.
    void Start(const std::string& script) {
        runner =
            &engine.EmplaceSystem<PlayRunner>(engine, scenes, input, ParsePlayScript(script), out);
        scenes.LoadScene("Play");
    }
    bool Frame() {
        engine.Frame(kFrame);
        ++frames;
        return runner->finished();
    }
    // Runs until the script ends (or a limit far beyond any of its waits); its exit code.
    int RunToEnd(int limit = 60 * 200) {
        while (!runner->finished() && frames < limit)
            Frame();
        EXPECT_TRUE(runner->finished()) << "the script did not end: " << out.str();
        return runner->exitCode();
    }
    int Play(const std::string& script) {
        Start(script);
        return RunToEnd();
    }
    float seconds() const { return frames * kFrame; }
    GameObject& Object(const std::string& path) {
        GameObject* o = engine.activeScene()->FindObject(path);
        if (!o)
            throw std::runtime_error("no object " + path);
        return *o;
    }
    PlayProbe& Probe(const std::string& path) { return *Object(path).GetComponent<PlayProbe>(); }
};

}  // namespace teller::fixture
