/*
 * Owns the scene's navigation mesh and steps the agents on it. A mesh is built at once in Build,
 * or in the background through RebuildAsync, whose result OnEndOfFrame collects; both end in
 * PutInPlace, which tells the agents. The generation counter ties the two together: Build and a
 * scene unload raise it, and a background result from an older generation is dropped. Scene
 * activation only sets flags, and the next OnUpdate builds before it steps the agents.
 */
#include "platform/nav/NavigationSystem.h"

#include <algorithm>
#include <chrono>
#include <exception>

#include "platform/nav/ColliderSource.h"
#include "platform/nav/MeshMemberSource.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/NavMeshBuilder.h"
#include "platform/nav/NavMeshCache.h"
#include "platform/nav/NavMeshSurface.h"

namespace teller {

NavigationSystem::NavigationSystem(Engine& engine) : engine_(engine) {
    sources_.push_back(std::make_unique<MeshMemberSource>());
    sources_.push_back(std::make_unique<ColliderSource>());
    // Added to an engine whose scene is already running: build for it as for a new one.
    buildOnUpdate_ = engine.activeScene() != nullptr;
    firstBuild_ = buildOnUpdate_;
}

NavigationSystem::~NavigationSystem() {
    // A worker may still be building; its result goes nowhere.
    if (pending_)
        pending_->result.wait();
}

void NavigationSystem::AddGeometrySource(std::unique_ptr<NavGeometrySource> source) {
    sources_.push_back(std::move(source));
}

NavBuildSettings NavigationSystem::buildSettings() const {
    if (const Scene* scene = engine_.activeScene())
        for (const NavMeshSurface* surface : scene->FindComponents<NavMeshSurface>(false))
            if (surface->enabled())
                return surface->settings;
    return {};
}

// Sources run in the order they were added, mesh members before colliders, and fill one shared
// geometry. Without an active scene it stays empty.
NavGeometry NavigationSystem::GatherGeometry() const {
    NavGeometry geometry;
    if (const Scene* scene = engine_.activeScene())
        for (const auto& source : sources_)
            source->Gather(*scene, geometry);
    return geometry;
}

bool NavigationSystem::Build() {
    // This build takes the scene as it is now, so waiting requests are already met, and the raised
    // generation puts a background build still running out of date.
    buildOnUpdate_ = false;
    buildAgain_ = false;
    ++generation_;
    const Scene* scene = engine_.activeScene();
    if (!scene)
        return false;
    // Only the first build after a scene activates goes through the cache; later ones may see
    // moved objects and would write over the scene's file.
    const bool cached = firstBuild_ && cacheFolder_;
    firstBuild_ = false;
    try {
        if (cached) {
            NavMeshCache::Result result =
                NavMeshCache(*cacheFolder_).Build(scene->name(), buildSettings(), GatherGeometry());
            if (!result.problem.empty())
                engine_.log().Warning(result.problem);
            PutInPlace(std::move(result.mesh));
        } else {
            PutInPlace(NavMeshBuilder(buildSettings()).Build(GatherGeometry()));
        }
    } catch (const std::exception& e) {
        // A failed build leaves the mesh that was there in place, so false does not mean that
        // agents have none.
        engine_.log().Warning(e.what());
        return false;
    }
    if (!mesh_)
        WarnNothingToWalkOn();
    return mesh_ != nullptr;
}

void NavigationSystem::WarnNothingToWalkOn() const {
    // A scene without a surface or agents (a loading screen) wants no navigation at all.
    const Scene* scene = engine_.activeScene();
    const bool expected =
        std::any_of(agents_.begin(), agents_.end(),
                    [](const Ref<NavMeshAgent>& a) { return a.Get() != nullptr; }) ||
        (scene && !scene->FindComponents<NavMeshSurface>(false).empty());
    if (expected)
        engine_.log().Warning("navigation: the scene has nothing to walk on");
}

void NavigationSystem::RebuildAsync() {
    buildOnUpdate_ = false;
    // One background build runs at a time. Three calls during a running build set one flag and
    // give a single further build, which gathers the scene afresh.
    if (pending_) {
        buildAgain_ = true;
        return;
    }
    StartBackgroundBuild();
}

void NavigationSystem::StartBackgroundBuild() {
    if (!engine_.activeScene())
        return;
    PendingBuild build;
    build.generation = generation_;
    // Settings and geometry are gathered here and stored in the lambda, so the worker does not
    // read the scene while the game changes it.
    auto work = [settings = buildSettings(), geometry = GatherGeometry()] {
        return NavMeshBuilder(settings).Build(geometry);
    };
    build.result = std::async(buildInline_ ? std::launch::deferred : std::launch::async, work);
    if (buildInline_)
        build.result.wait();  // runs it now; ready from here on
    pending_ = std::move(build);
}

void NavigationSystem::PutInPlace(std::unique_ptr<NavMesh> mesh) {
    mesh_ = std::move(mesh);
    ++version_;
    for (const auto& agent : agents_)
        if (NavMeshAgent* a = agent.Get())
            a->OnNavMeshReplaced();
}

void NavigationSystem::Register(NavMeshAgent& agent) {
    if (std::find(agents_.begin(), agents_.end(), &agent) == agents_.end())
        agents_.emplace_back(&agent);
}

void NavigationSystem::Unregister(NavMeshAgent& agent) {
    agents_.erase(std::remove_if(agents_.begin(), agents_.end(),
                                 [&](const Ref<NavMeshAgent>& a) { return a == &agent || !a; }),
                  agents_.end());
}

void NavigationSystem::OnUpdate(Engine& engine) {
    if (buildOnUpdate_)
        Build();
    const float dt = engine.time().deltaTime();
    // Walks by index and reads the size each time, so that a step that registers an agent leaves
    // no broken iterator.
    for (std::size_t i = 0; i < agents_.size(); ++i)
        if (NavMeshAgent* agent = agents_[i].Get())
            agent->Step(mesh_.get(), dt);
}

void NavigationSystem::OnEndOfFrame(Engine&) {
    if (!pending_ ||
        pending_->result.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        return;
    // Taken out of pending_ before get(), which may rethrow the worker's exception, so the slot is
    // free for the queued build below either way.
    PendingBuild done = std::move(*pending_);
    pending_.reset();
    try {
        std::unique_ptr<NavMesh> mesh = done.result.get();
        // If the work started at generation 4 and Build has since made it 5, the newer mesh stays.
        if (done.generation == generation_) {
            if (!mesh)
                WarnNothingToWalkOn();
            PutInPlace(std::move(mesh));
        }
    } catch (const std::exception& e) {
        engine_.log().Warning(e.what());
    }
    if (buildAgain_) {
        buildAgain_ = false;
        StartBackgroundBuild();
    }
}

void NavigationSystem::OnSceneUnloading(Engine&, Scene&) {
    ++generation_;
    buildOnUpdate_ = false;
    buildAgain_ = false;
    PutInPlace(nullptr);
}

void NavigationSystem::OnSceneActivated(Engine&, Scene&) {
    buildOnUpdate_ = true;
    firstBuild_ = true;
}

}  // namespace teller
