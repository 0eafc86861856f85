#pragma once
// NavigationSystem: the engine module that holds the active scene's navigation mesh and moves
// its agents.
//
//     engine.EmplaceSystem<NavigationSystem>(engine);
//
// When a scene activates, the mesh is built from the scene's geometry in the first update that
// follows (so objects created in the activation frame count). Geometry comes from the sources
// (see NavGeometrySource): by default the render meshes of NavMeshMember objects and the
// colliders; settings from the scene's NavMeshSurface, or engine defaults.
//
// RebuildAsync gathers the geometry at the call, builds on a worker thread, and swaps the new
// mesh in at the end of the frame in which it is done; agents keep walking on the old one until
// then and re-plan on the new one. Asking again while a build runs queues one more build, which
// gathers when the running one is done. A synchronous Build, or leaving the scene, drops any
// result still being built.
//
// Agents (NavMeshAgent) register themselves while enabled and are moved in the update phase,
// after the components' Update and the coroutines of that phase.

#include <cstdint>
#include <filesystem>
#include <future>
#include <memory>
#include <optional>
#include <vector>

#include "platform/base/Object.h"
#include "platform/nav/NavBuildSettings.h"
#include "platform/nav/NavGeometry.h"
#include "platform/nav/NavGeometrySource.h"
#include "platform/nav/NavMesh.h"
#include "platform/runtime/Engine.h"

namespace teller {

class NavMeshAgent;

class NavigationSystem : public EngineSystem {
public:
    // Starts with the default geometry sources.
    explicit NavigationSystem(Engine& engine);
    ~NavigationSystem() override;

    void AddGeometrySource(std::unique_ptr<NavGeometrySource> source);

    // What a build of the active scene would use now.
    NavBuildSettings buildSettings() const;
    NavGeometry GatherGeometry() const;

    // Builds from the active scene now. False when no mesh came out (nothing walkable, a build
    // fault, which is logged, or no scene); a fault keeps the mesh there was.
    bool Build();
    void RebuildAsync();
    // Builds asked for with RebuildAsync run at the call, on this thread, so that the new mesh
    // arrives in the same frame every time (recordings and their replays).
    void SetBuildOnCallingThread(bool inline_) { buildInline_ = inline_; }
    // The first build of each scene reads its mesh from this folder when the geometry and
    // settings are the same as last time, and writes it there otherwise (NavMeshCache). Live
    // rebuilds (RebuildAsync) are not cached: their geometry moves.
    void SetCacheFolder(std::optional<std::filesystem::path> folder) {
        cacheFolder_ = std::move(folder);
    }
    bool isRebuilding() const { return pending_.has_value(); }

    // The current mesh, or null. Do not keep the pointer past the frame: a rebuild replaces it.
    const NavMesh* navMesh() const { return mesh_.get(); }
    // Grows with every mesh put in place (or taken away).
    std::uint64_t meshVersion() const { return version_; }

    void OnUpdate(Engine& engine) override;
    void OnEndOfFrame(Engine& engine) override;
    void OnSceneUnloading(Engine& engine, Scene& scene) override;
    void OnSceneActivated(Engine& engine, Scene& scene) override;

private:
    friend class NavMeshAgent;
    void Register(NavMeshAgent& agent);
    void Unregister(NavMeshAgent& agent);
    void PutInPlace(std::unique_ptr<NavMesh> mesh);
    // Only where walkable ground is expected: the scene has a surface or agents.
    void WarnNothingToWalkOn() const;
    void StartBackgroundBuild();

    struct PendingBuild {
        std::future<std::unique_ptr<NavMesh>> result;
        std::uint64_t generation = 0;
    };

    Engine& engine_;
    std::vector<std::unique_ptr<NavGeometrySource>> sources_;
    std::unique_ptr<NavMesh> mesh_;
    std::uint64_t version_ = 0;
    std::uint64_t generation_ = 0;  // a background result counts only if this has not moved on
    bool buildOnUpdate_ = false;
    bool buildInline_ = false;
    bool buildAgain_ = false;
    bool firstBuild_ = false;  // the active scene's mesh has not been built yet
    std::optional<std::filesystem::path> cacheFolder_;
    std::optional<PendingBuild> pending_;
    std::vector<Ref<NavMeshAgent>> agents_;
};

}  // namespace teller
