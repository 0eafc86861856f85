#pragma once
// A small world for level-shell tests: an engine with a readable log, a scene manager over three
// tiny level scenes, and the player's store (in a temporary folder) and haptics bound in its
// project container, the only place the shell's classes get them from.

#include <string>

#include <memory>

#include "platform/data/TempAssets.h"
#include "platform/di/Container.h"
#include "platform/runtime/Engine.h"
#include "platform/scene/SceneFields.h"
#include "platform/services/Haptics.h"
#include "platform/store/KeyValueStore.h"
#include "platform/store/StoreTestSupport.h"
#include "platform/world/SceneManager.h"
#include "shell/LevelManager.h"
#include "shell/ShellAssets.h"

namespace teller::fixture {

class ShellWorld {
public:
    ShellWorld() : store(folder / "teller.db") {
        engine.log().AddSink(logSink);
        engine.log().SetStderr(false);
        engine.NewScene("Test");
        for (const char* name : {"A", "B", "C"})
            assets.Write(std::string("scenes/") + name + ".scene.json",
                         std::string("{\"name\": \"") + name + "\", \"objects\": []}");
        assets.Write("shell/Test.levels.json", R"({"NameScene": ["A", "B", "C"]})");
        scenes = &engine.EmplaceSystem<SceneManager>(engine, assets.root());
        RegisterShellAssets(scenes->assets());
        scenes->projectContainer().BindInstance<KeyValueStore>(store);
        scenes->projectContainer().BindInstance<Haptics>(haptics);
        loader = scenes->assets().Load<LevelLoader>("shell/Test.levels.json");
    }

    // A live object with a component whose Construct (when given) runs before it is enabled.
    template <class T, class... Services>
    T& Make(const std::string& name, Services&&... services) {
        GameObject& o = engine.activeScene()->CreateObject(name);
        o.SetActive(false);
        T& c = o.AddComponent<T>();
        if constexpr (sizeof...(Services) > 0)
            c.Construct(std::forward<Services>(services)...);
        o.SetActive(true);
        return c;
    }
    GameObject& Object(const std::string& name, bool active = true) {
        GameObject& o = engine.activeScene()->CreateObject(name);
        o.SetActive(active);
        return o;
    }
    LevelManager& Manager(float waitWin, float waitLose) {
        GameObject& o = Object("Manager", false);
        LevelManager& m = o.AddComponent<LevelManager>();
        m.Construct(haptics, store);
        m.LevelLoader = loader;
        SetField(m, "_timeWaitWin", waitWin);
        SetField(m, "_timeWaitLose", waitLose);
        o.SetActive(true);
        return m;
    }
    float timeScale() const { return engine.time().timeScale(); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            engine.Frame(1.0f / 60.0f);
    }

    TempFolder folder;
    KeyValueStore store;
    Haptics haptics;
    std::shared_ptr<MemoryLogSink> logSink = std::make_shared<MemoryLogSink>();
    Engine engine{EngineOptions{7, true}};

    datatest::TempAssets assets;
    SceneManager* scenes = nullptr;
    Asset<LevelLoader> loader;
};

}  // namespace teller::fixture
