#pragma once
// HotReload: applies edits of the asset tree to the running game (--watch).
//
// Twice a second of real time it looks at the files under the asset root. A changed file is
// first read whole as the loader would read it, with the scene that uses it; a malformed edit is
// reported (file, object, field) and the game keeps its last good data. Then:
//   - the active scene's file, the templates it places and those it keeps for copies: changed
//     field values of existing components and changed poses and active flags of existing objects
//     are written into the live objects (kept templates too, so later copies get them); a placed
//     template's change reaches every instance of it, but for the values an instance overrides.
//     An object or component added, removed or renamed, a changed reference or installer list,
//     needs a restart and is reported so;
//   - materials and textures already loaded are replaced in place: every holder sees the new
//     colours and pixels in the next frame;
//   - anything else (sounds, meshes, animation data, fonts) is reported as needing a restart.
// Reports go to the engine's log; `lastReport` keeps the latest for tools.

#include <filesystem>
#include <map>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/runtime/Engine.h"

namespace teller {

class SceneManager;

class HotReload : public EngineSystem {
public:
    HotReload(Engine& engine, SceneManager& scenes);

    void OnUpdate(Engine& engine) override;
    void OnSceneActivated(Engine& engine, Scene& scene) override;

    // Looks now, whatever the time (tests).
    void CheckNow();
    const std::string& lastReport() const { return lastReport_; }

private:
    void Scan(bool report);
    void Changed(const std::filesystem::path& relative);
    void ReloadSceneData(const std::string& relative);
    void ReloadAsset(const std::string& relative);
    // Reads a running file with its placed templates written out, as the last good data.
    nlohmann::json Keep(const std::string& relative);
    void Report(const std::string& line, bool problem);

    Engine& engine_;
    SceneManager& scenes_;
    std::map<std::filesystem::path, std::filesystem::file_time_type> stamps_;
    // What was applied last, to tell which values an edit changed.
    std::map<std::string, nlohmann::json> lastGood_;
    std::map<std::string, std::set<std::string>> uses_;  // file -> the templates it places
    double sinceScan_ = 0;
    std::string lastReport_;
};

}  // namespace teller
