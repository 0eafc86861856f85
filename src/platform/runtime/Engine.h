#pragma once
// Engine: owns the clock, the scheduler, the random source, the log, the systems and the scene,
// and runs one frame at a time.
//
// Frame(realDt), in order:
//   1. input: every system's OnInput (interface pointer dispatch first, then scene pointers);
//   2. fixed steps: for each 0.02 s of accumulated scaled time, the scene's FixedUpdate and every
//      system's OnFixedStep (the physics step and its contact and trigger callbacks);
//   3. the scene's Update, then the scheduler's update-phase continuations, then every system's
//      OnUpdate (tweens advance here);
//   4. the scene's LateUpdate, then every system's OnLateUpdate (camera follow);
//   5. end-of-frame destruction, then every system's OnEndOfFrame (scene switches);
//   6. every system's OnRender.
//
// Systems are engine modules (physics, navigation, tweens, interface input, renderer) added by
// the application. They run in the order of their `order` value within each phase.

#include <chrono>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "platform/base/Event.h"
#include "platform/base/Log.h"
#include "platform/base/Random.h"
#include "platform/runtime/Scheduler.h"
#include "platform/runtime/Screen.h"
#include "platform/runtime/Time.h"
#include "platform/scene/Scene.h"

namespace teller {

class Engine;

class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    // Lower runs first within a phase.
    virtual int order() const { return 0; }
    virtual void OnInput(Engine&) {}
    virtual void OnFixedStep(Engine&, float /*dt*/) {}
    virtual void OnUpdate(Engine&) {}
    virtual void OnLateUpdate(Engine&) {}
    virtual void OnEndOfFrame(Engine&) {}
    virtual void OnRender(Engine&) {}
    // The active scene is about to go (old) or has just arrived (new).
    virtual void OnSceneUnloading(Engine&, Scene&) {}
    virtual void OnSceneActivated(Engine&, Scene&) {}
};

// What one part of the last frame cost, for the inspector: a system (its class name) or a
// phase of the scene's own hooks.
struct FrameCost {
    std::string name;
    double milliseconds = 0;
};

struct EngineOptions {
    std::uint64_t seed = 0;
    bool seeded = false;
};

class Engine {
public:
    explicit Engine(EngineOptions options = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    Time& time() { return time_; }
    const Time& time() const { return time_; }
    Scheduler& scheduler() { return scheduler_; }
    Random& random() { return random_; }
    Log& log() { return log_; }
    Screen& screen() { return screen_; }
    const Screen& screen() const { return screen_; }

    void Frame(float realDt);

    // Errors of sequences that nobody awaited, logged since start: each one ended a sequence
    // that the game may have been waiting for.
    int unobservedErrors() const { return unobservedErrors_; }

    // Frame costs are measured only while profiling is on (it costs two clock reads a system).
    void SetProfiling(bool on) { profiling_ = on; }
    bool profiling() const { return profiling_; }
    // The last whole frame's costs, systems in their order, then the scene's phases.
    const std::vector<FrameCost>& lastFrameCosts() const { return lastCosts_; }

    // Raised by the device when the application goes to the background (true) or comes back.
    Event<bool> ApplicationPauseEvent;

    Scene* activeScene() const { return scene_.get(); }
    // Replaces the active scene now: the old one is torn down, the new one gets this engine.
    // Objects of the new scene are started by whoever built it (Scene::AwakenAll).
    Scene& SetActiveScene(std::unique_ptr<Scene> scene);
    // A scene with no objects, so that there is always one to add to.
    Scene& NewScene(std::string name);

    template <class S>
    S& AddSystem(std::unique_ptr<S> system) {
        S& ref = *system;
        systems_.push_back({typeid(S), std::move(system)});
        lookups_.clear();
        SortSystems();
        return ref;
    }
    template <class S, class... Args>
    S& EmplaceSystem(Args&&... args) {
        return AddSystem(std::make_unique<S>(std::forward<Args>(args)...));
    }
    // A system by its class or by an interface it implements. Systems ask every frame, so the
    // answer is kept until the next system is added.
    template <class S>
    S* GetSystem() const {
        const std::type_index type(typeid(S));
        if (auto it = lookups_.find(type); it != lookups_.end())
            return static_cast<S*>(it->second);
        S* found = nullptr;
        for (const auto& e : systems_)
            if (e.type == typeid(S)) {
                found = static_cast<S*>(e.system.get());
                break;
            }
        for (std::size_t i = 0; !found && i < systems_.size(); ++i)
            found = dynamic_cast<S*>(systems_[i].system.get());
        lookups_[type] = found;
        return found;
    }
    // A system every caller relies on; a missing one is a wiring fault worth a clear message.
    template <class S>
    S& RequireSystem() const {
        if (S* s = GetSystem<S>())
            return *s;
        throw std::logic_error(std::string("the engine has no ") + typeid(S).name() + " system");
    }

private:
    using Clock = std::chrono::steady_clock;
    struct Entry {
        std::type_index type;
        std::unique_ptr<EngineSystem> system;
        double seconds = 0;  // this frame so far, while profiling
    };
    void SortSystems();
    template <class F>
    void EachSystem(F&& f) {
        for (std::size_t i = 0; i < systems_.size(); ++i) {
            if (!profiling_) {
                f(*systems_[i].system);
                continue;
            }
            const auto start = Clock::now();
            f(*systems_[i].system);
            systems_[i].seconds += std::chrono::duration<double>(Clock::now() - start).count();
        }
    }
    template <class F>
    void TimedScenePhase(int phase, F&& f) {
        if (!profiling_) {
            f();
            return;
        }
        const auto start = Clock::now();
        f();
        scenePhaseSeconds_[phase] += std::chrono::duration<double>(Clock::now() - start).count();
    }
    void CloseFrameCosts();

    Time time_;
    Scheduler scheduler_;
    Random random_;
    Log log_;
    Screen screen_;
    std::vector<Entry> systems_;
    mutable std::unordered_map<std::type_index, void*> lookups_;
    std::unique_ptr<Scene> scene_;
    int unobservedErrors_ = 0;
    bool profiling_ = false;
    double scenePhaseSeconds_[5] = {};
    std::vector<FrameCost> lastCosts_;
};

}  // namespace teller
