/*
 * Runs the engine's frame and manages the lifetime of the scene and the systems. Frame drives the
 * scene, the scheduler and the systems through fixed phases, and the timing gathered on the way is
 * turned into the cost list at the end. Scene changes go through SetActiveScene, which tells the
 * systems before the old scene goes and after the new one is attached.
 */
#include "platform/runtime/Engine.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>

#include "platform/runtime/Task.h"

namespace teller {

Engine::Engine(EngineOptions options)
    : scheduler_(time_), random_(options.seeded ? options.seed : std::random_device{}()) {
    AddUnobservedErrorHandler(this, [this](const std::string& message) {
        ++unobservedErrors_;
        log_.Error("Unobserved task error: " + message);
    });
}

// Waiting sequences are cancelled while the scene and systems still exist, and again for waits
// begun during the teardown. The scene goes before the systems, which are told first. The error
// handler is removed last, so that errors raised on the way are still logged.
Engine::~Engine() {
    scheduler_.CancelAll();
    if (scene_) {
        EachSystem([&](EngineSystem& s) { s.OnSceneUnloading(*this, *scene_); });
        scene_.reset();
    }
    scheduler_.CancelAll();
    systems_.clear();
    lookups_.clear();
    RemoveUnobservedErrorHandler(this);
}

void Engine::SortSystems() {
    // Stable, so systems of equal order run in the order they were added.
    std::stable_sort(systems_.begin(), systems_.end(), [](const Entry& a, const Entry& b) {
        return a.system->order() < b.system->order();
    });
}

Scene& Engine::SetActiveScene(std::unique_ptr<Scene> scene) {
    if (scene_) {
        EachSystem([&](EngineSystem& s) { s.OnSceneUnloading(*this, *scene_); });
        scene_.reset();
    }
    scene_ = std::move(scene);
    // The new scene must not be null. It gets its engine and error handler before any system hears
    // of it.
    scene_->AttachEngine(this);
    scene_->SetErrorHandler([this](std::string_view message) { log_.Error(message); });
    EachSystem([&](EngineSystem& s) { s.OnSceneActivated(*this, *scene_); });
    return *scene_;
}

Scene& Engine::NewScene(std::string name) {
    return SetActiveScene(std::make_unique<Scene>(std::move(name), this));
}

namespace {

std::string Demangled(const char* name) {
    int status = 0;
    char* text = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    std::string out = status == 0 && text ? text : name;
    // The demangler allocates its result with malloc, hence free; on failure text is null, which
    // free accepts, and the raw name is used.
    std::free(text);
    if (out.rfind("teller::", 0) == 0)
        out.erase(0, 8);
    return out;
}

}  // namespace

void Engine::CloseFrameCosts() {
    if (!profiling_) {
        lastCosts_.clear();
        return;
    }
    lastCosts_.clear();
    for (Entry& e : systems_) {
        const EngineSystem& system = *e.system;
        lastCosts_.push_back({Demangled(typeid(system).name()), e.seconds * 1000});
        e.seconds = 0;
    }
    // The order must match the phase numbers 0 to 4 that Frame passes to TimedScenePhase.
    static const char* const kPhases[] = {"scene FixedUpdate", "scene Update", "sequences",
                                          "scene LateUpdate", "destruction"};
    for (int i = 0; i < 5; ++i) {
        lastCosts_.push_back({kPhases[i], scenePhaseSeconds_[i] * 1000});
        scenePhaseSeconds_[i] = 0;
    }
}

void Engine::Frame(float realDt) {
    time_.BeginFrame(realDt);

    EachSystem([&](EngineSystem& s) { s.OnInput(*this); });

    // May be zero or several, depending on the time built up.
    const int steps = time_.TakeFixedSteps();
    for (int i = 0; i < steps; ++i) {
        time_.inFixedStep_ = true;
        if (scene_)
            TimedScenePhase(0, [&] { scene_->RunFixedUpdate(); });
        EachSystem([&](EngineSystem& s) { s.OnFixedStep(*this, time_.fixedDeltaTime()); });
        time_.inFixedStep_ = false;
    }

    if (scene_)
        TimedScenePhase(1, [&] { scene_->RunUpdate(); });
    TimedScenePhase(2, [&] { scheduler_.RunUpdatePhase(); });
    EachSystem([&](EngineSystem& s) { s.OnUpdate(*this); });

    if (scene_)
        TimedScenePhase(3, [&] { scene_->RunLateUpdate(); });
    EachSystem([&](EngineSystem& s) { s.OnLateUpdate(*this); });

    if (scene_)
        TimedScenePhase(4, [&] { scene_->FlushDestroyed(); });
    EachSystem([&](EngineSystem& s) { s.OnEndOfFrame(*this); });

    EachSystem([&](EngineSystem& s) { s.OnRender(*this); });
    // Comes after OnRender so that drawing is part of the frame's costs.
    CloseFrameCosts();
}

}  // namespace teller
