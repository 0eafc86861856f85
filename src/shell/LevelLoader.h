#pragma once
// LevelLoader: the level shell's scene list, a data asset (kind "levels", files
// `*.levels.json`): { "NameScene": ["Level1", "Level2", "Level3"] }.
//
// The stored "NumLevel" is the current level counted from 1; level k plays scene (k - 1) modulo
// the list's length, so after the last scene the list starts over. Loads are single-scene loads
// that replace the active scene at the end of the frame. An asset belongs to no scene and is
// injected with nothing, so the operations take the engine they load in and the player's store
// from the component that asks.

#include <string>
#include <string_view>
#include <vector>

#include "platform/reflect/FieldErrors.h"
#include "platform/reflect/Fields.h"

namespace teller {

class Engine;
struct AssetRoot;
class KeyValueStore;

class LevelLoader {
public:
    static constexpr std::string_view kAssetKind = "levels";
    static constexpr std::string_view kNumLevelKey = "NumLevel";

    std::vector<std::string> NameScene;

    void Reflect(Fields& f) { f("NameScene", NameScene); }

    // Loads the scene of the stored level (the first one on a fresh installation, which then
    // stores level 1), and logs its index.
    void StartGame(Engine& engine, KeyValueStore& store) const;
    // Logs the stored level, stores the next one and loads its scene.
    void LoadNextLevel(Engine& engine, KeyValueStore& store) const;
    // Loads entry n of NameScene. An index outside the list loads nothing and is logged.
    void LoadScene(Engine& engine, int n) const;

    // The index into NameScene of a level counted from 1 (-1 for an empty list).
    int SceneIndexOfLevel(int level) const;

    // What is wrong with the list, field by field (empty when nothing is): no scenes, a name that
    // is not a plain scene name (a path, "../"), a scene missing under `root`, or a scene that
    // starts the list again (it holds a LevelStarter, so it would reload every frame). The
    // asset loader refuses a list with any of these.
    FieldErrors Check(const AssetRoot& root) const;
};

}  // namespace teller
