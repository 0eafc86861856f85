#include "shell/LevelLoader.h"

#include <fmt/format.h>

#include "platform/runtime/Engine.h"
#include "platform/store/KeyValueStore.h"
#include "platform/world/SceneManager.h"

namespace teller {

int LevelLoader::SceneIndexOfLevel(int level) const {
    const int count = static_cast<int>(NameScene.size());
    if (count == 0)
        return -1;
    // Floored, so that a stored level below 1 still names a scene of the list.
    const int i = (level - 1) % count;
    return i < 0 ? i + count : i;
}

void LevelLoader::StartGame(Engine& engine, KeyValueStore& store) const {
    int n = store.GetInt(NUM_LEVEL_KEY, 0);
    if (n == 0) {
        store.SaveInt(NUM_LEVEL_KEY, 1);
        n = 1;
    }
    const int i = SceneIndexOfLevel(n);
    LoadScene(engine, i);
    engine.log().Info(fmt::format("{}", i));
}

void LevelLoader::LoadNextLevel(Engine& engine, KeyValueStore& store) const {
    const int n = store.GetInt(NUM_LEVEL_KEY, 0);
    engine.log().Info(fmt::format("{}", n));
    store.SaveInt(NUM_LEVEL_KEY, n + 1);
    LoadScene(engine, SceneIndexOfLevel(n + 1));
}

void LevelLoader::LoadScene(Engine& engine, int n) const {
    if (n < 0 || n >= static_cast<int>(NameScene.size())) {
        engine.log().Error(
            fmt::format("LevelLoader: no scene {} in a list of {}", n, NameScene.size()));
        return;
    }
    engine.RequireSystem<SceneManager>().LoadSceneSingle(NameScene[static_cast<std::size_t>(n)]);
}

}  // namespace teller
