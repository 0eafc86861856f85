#pragma once
// Time: the engine's clock, advanced once per frame by the engine.
//
// deltaTime = min(real dt, 1/3 s) * timeScale; timeScale 0 freezes game time (tweens, delays,
// physics, animation). Inside FixedUpdate and the physics step, deltaTime reads fixedDeltaTime.

#include <cstdint>

namespace teller {

class Time {
public:
    static constexpr float kMaxDelta = 1.0f / 3.0f;
    static constexpr float kFixedDelta = 0.02f;

    float deltaTime() const { return inFixedStep_ ? fixedDeltaTime() : deltaTime_; }
    float unscaledDeltaTime() const { return unscaledDeltaTime_; }
    float fixedDeltaTime() const { return kFixedDelta; }
    float time() const { return time_; }  // scaled seconds since start
    float unscaledTime() const { return unscaledTime_; }
    float timeScale() const { return timeScale_; }
    void SetTimeScale(float scale) { timeScale_ = scale < 0 ? 0 : scale; }
    std::int64_t frameCount() const { return frameCount_; }
    bool inFixedStep() const { return inFixedStep_; }

private:
    friend class Engine;
    void BeginFrame(float realDt);
    // How many fixed steps this frame owes; the remainder carries to the next frame.
    int TakeFixedSteps();

    float deltaTime_ = 0;
    float unscaledDeltaTime_ = 0;
    float time_ = 0;
    float unscaledTime_ = 0;
    float timeScale_ = 1;
    float fixedAccumulator_ = 0;
    std::int64_t frameCount_ = 0;
    bool inFixedStep_ = false;
};

}  // namespace teller
