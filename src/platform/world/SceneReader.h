#pragma once
// SceneReader: builds a scene's object trees and templates from its JSON files, off the engine.
//
// ReadScene reads `scenes/<Name>.scene.json` under the asset root, the templates it names and
// every template its objects (or other templates) refer to, and the assets their fields name.
// The result is detached: objects exist, fields are set and references point at their targets,
// but nothing is in a scene, injected or enabled. It touches no engine state, so it may run on a
// worker thread; SceneManager then inserts the trees on the main thread.
//
// Any fault is one DataError naming the file, the object path and the field (see DataError.h);
// nothing is kept from a read that failed. The format is described in docs/data-format.md.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/scene/AssetLibrary.h"
#include "platform/scene/GameObject.h"

namespace teller {

// An object's name is a path step in messages, scripts and references: short by nature.
inline constexpr std::size_t kMaxObjectNameBytes = 256;

struct PreparedScene {
    std::string name;
    std::string file;  // as shown in messages
    std::vector<std::unique_ptr<GameObject>> roots;
    std::vector<std::unique_ptr<GameObject>> templates;
    std::vector<std::string> installers;
};

// Called with a progress value that grows towards 0.9 while the data is read.
using ReadProgress = std::function<void(float)>;

PreparedScene ReadScene(AssetLibrary& assets, std::string_view sceneName,
                        const ReadProgress& progress = {});
// The same from text already in memory, shown as the scene's file (tests, the fuzzer).
PreparedScene ReadSceneText(AssetLibrary& assets, std::string_view sceneName, std::string_view text,
                            const ReadProgress& progress = {});

// The templates a scene or template file places (its "instance" objects), each once, in the
// order met; nested placements inside those templates are not followed. Parts of the file that
// are not objects are skipped: the reader reports them.
std::vector<std::string> PlacedTemplates(const nlohmann::json& file);

}  // namespace teller
