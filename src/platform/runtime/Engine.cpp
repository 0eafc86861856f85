#include "platform/runtime/Engine.h"

#include <algorithm>

#include "platform/runtime/Task.h"

namespace teller {

Engine::Engine(EngineOptions options)
    : scheduler_(time_), random_(options.seeded ? options.seed : std::random_device{}()) {
    AddUnobservedErrorHandler(this, [this](const std::string& message) {
        ++unobservedErrors_;
        log_.Error("Unobserved task error: " + message);
    });
}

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
    scene_->AttachEngine(this);
    scene_->SetErrorHandler([this](std::string_view message) { log_.Error(message); });
    EachSystem([&](EngineSystem& s) { s.OnSceneActivated(*this, *scene_); });
    return *scene_;
}

Scene& Engine::NewScene(std::string name) {
    return SetActiveScene(std::make_unique<Scene>(std::move(name), this));
}

void Engine::Frame(float realDt) {
    time_.BeginFrame(realDt);

    EachSystem([&](EngineSystem& s) { s.OnInput(*this); });

    const int steps = time_.TakeFixedSteps();
    for (int i = 0; i < steps; ++i) {
        time_.inFixedStep_ = true;
        if (scene_)
            scene_->RunFixedUpdate();
        EachSystem([&](EngineSystem& s) { s.OnFixedStep(*this, time_.fixedDeltaTime()); });
        time_.inFixedStep_ = false;
    }

    if (scene_)
        scene_->RunUpdate();
    scheduler_.RunUpdatePhase();
    EachSystem([&](EngineSystem& s) { s.OnUpdate(*this); });

    if (scene_)
        scene_->RunLateUpdate();
    EachSystem([&](EngineSystem& s) { s.OnLateUpdate(*this); });

    if (scene_)
        scene_->FlushDestroyed();
    EachSystem([&](EngineSystem& s) { s.OnEndOfFrame(*this); });

    EachSystem([&](EngineSystem& s) { s.OnRender(*this); });
}

}  // namespace teller
