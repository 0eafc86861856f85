#include "platform/runtime/Time.h"

#include <algorithm>

namespace teller {

void Time::BeginFrame(float realDt) {
    const float clamped = std::clamp(realDt, 0.0f, kMaxDelta);
    unscaledDeltaTime_ = clamped;
    deltaTime_ = clamped * timeScale_;
    time_ += deltaTime_;
    unscaledTime_ += clamped;
    fixedAccumulator_ += deltaTime_;
    ++frameCount_;
}

int Time::TakeFixedSteps() {
    // A small tolerance keeps 1/60 s frames from drifting a step late through rounding.
    constexpr float kTolerance = 1e-5f;
    int steps = 0;
    while (fixedAccumulator_ + kTolerance >= kFixedDelta) {
        fixedAccumulator_ -= kFixedDelta;
        ++steps;
    }
    if (fixedAccumulator_ < 0)
        fixedAccumulator_ = 0;
    return steps;
}

}  // namespace teller
