#pragma once
// A small world for level-shell tests: the game-core fixture (engine, store, haptics, log) with
// a scene manager over three tiny level scenes, and a level manager in the active scene.

#include <string>

#include "core/GameFixture.h"
#include "core/SceneFields.h"
#include "platform/data/TempAssets.h"
#include "platform/scene/SceneManager.h"
#include "shell/LevelManager.h"
#include "shell/ShellAssets.h"

namespace teller::testing {

class ShellWorld : public GameFixture {
public:
    ShellWorld() {
        for (const char* name : {"A", "B", "C"})
            assets.Write(std::string("scenes/") + name + ".scene.json",
                         std::string("{\"name\": \"") + name + "\", \"objects\": []}");
        assets.Write("shell/Test.levels.json", R"({"NameScene": ["A", "B", "C"]})");
        scenes = &engine.EmplaceSystem<SceneManager>(engine, assets.root());
        RegisterShellAssets(scenes->assets());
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
        m.LevelLoader = loader;
        SetField(m, "_timeWaitWin", waitWin);
        SetField(m, "_timeWaitLose", waitLose);
        o.SetActive(true);
        return m;
    }
    float timeScale() const { return engine.time().timeScale(); }

    datatest::TempAssets assets;
    SceneManager* scenes = nullptr;
    Asset<LevelLoader> loader;
};

}  // namespace teller::testing
