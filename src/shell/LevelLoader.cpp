/*
 * Maps the stored level number to a scene of the authored list and loads it, and checks such a
 * list against the scene files. StartGame and LoadNextLevel both go through SceneIndexOfLevel and
 * end in LoadScene, which holds the bounds check. The stored number itself is not wrapped, only
 * the index made from it.
 */
#include "shell/LevelLoader.h"

#include <fmt/format.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "platform/runtime/Engine.h"
#include "platform/scene/AssetRoot.h"
#include "platform/store/KeyValueStore.h"
#include "platform/world/SceneManager.h"

namespace teller {

namespace {

// Whether a scene's JSON places a component of the type anywhere.
bool HoldsComponent(const nlohmann::json& node, std::string_view type) {
    if (node.is_object()) {
        // A match needs a string "type" equal to the wanted one; any other object is searched
        // through its values, at whatever depth.
        if (auto it = node.find("type"); it != node.end() && it->is_string() && *it == type)
            return true;
        for (const auto& [key, value] : node.items())
            if (HoldsComponent(value, type))
                return true;
    } else if (node.is_array()) {
        for (const auto& value : node)
            if (HoldsComponent(value, type))
                return true;
    }
    return false;
}

}  // namespace

FieldErrors LevelLoader::Check(const AssetRoot& root) const {
    FieldErrors errors;
    if (NameScene.empty())
        errors.Add("NameScene", "needs at least one scene");
    for (std::size_t i = 0; i < NameScene.size(); ++i) {
        const std::string field = fmt::format("NameScene[{}]", i);
        const std::string& name = NameScene[i];
        // The name is tested before a path is built from it, so a refused name is not looked up on
        // disk.
        if (!IsSafeName(name)) {
            errors.Add(field, fmt::format("\"{}\" is not a scene name", name));
            continue;
        }
        std::ifstream in(root.File(AssetRoot::ScenePath(name)));
        if (!in) {
            errors.Add(field, fmt::format("no scene \"{}\" ({} is missing)", name,
                                          root.Display(AssetRoot::ScenePath(name))));
            continue;
        }
        // Exceptions are off: text that does not parse gives a discarded value, neither object nor
        // array, for which HoldsComponent answers false.
        const nlohmann::json scene = nlohmann::json::parse(in, nullptr, false);
        if (HoldsComponent(scene, "LevelStarter"))
            errors.Add(field, fmt::format("\"{}\" starts the level list itself (it holds a "
                                          "LevelStarter) and would load for ever",
                                          name));
    }
    return errors;
}

// With three scenes, level 4 gives 3 % 3 = 0, the first scene again. Level 0 gives -1, since the
// C++ remainder keeps the sign, and becomes 2. The empty list returns early because a remainder by
// zero is undefined.
int LevelLoader::SceneIndexOfLevel(int level) const {
    const int count = static_cast<int>(NameScene.size());
    if (count == 0)
        return -1;
    // Floored, so that a stored level below 1 still names a scene of the list.
    const int i = (level - 1) % count;
    return i < 0 ? i + count : i;
}

void LevelLoader::StartGame(Engine& engine, KeyValueStore& store) const {
    int n = store.GetInt(kNumLevelKey, 0);
    // An absent key and a stored 0 both count as level 1. Saving the 1 matters: LoadNextLevel
    // would otherwise read 0 and ask for level 1 again.
    if (n == 0) {
        store.SaveInt(kNumLevelKey, 1);
        n = 1;
    }
    const int i = SceneIndexOfLevel(n);
    LoadScene(engine, i);
    engine.log().Debug(fmt::format("{}", i));
}

void LevelLoader::LoadNextLevel(Engine& engine, KeyValueStore& store) const {
    const int n = store.GetInt(kNumLevelKey, 0);
    engine.log().Debug(fmt::format("{}", n));
    store.SaveInt(kNumLevelKey, n + 1);
    LoadScene(engine, SceneIndexOfLevel(n + 1));
}

void LevelLoader::LoadScene(Engine& engine, int n) const {
    // The -1 that SceneIndexOfLevel gives for an empty list ends here too.
    if (n < 0 || n >= static_cast<int>(NameScene.size())) {
        engine.log().Error(
            fmt::format("LevelLoader: no scene {} in a list of {}", n, NameScene.size()));
        return;
    }
    engine.RequireSystem<SceneManager>().LoadSceneSingle(NameScene[static_cast<std::size_t>(n)]);
}

}  // namespace teller
