#pragma once
// TweenCore: the shared state behind a Tween handle, and the timeline every tween kind follows.
// Used by Tween, Sequence and TweenSystem; game code uses the handles.
//
// Time is positional: Goto(seconds since the tween began, delay included) sets the target as it
// is at that moment, which lets a sequence place its tweens anywhere on its own timeline. A kind
// of tween says how to take its start value (Startup) and how to set its target for an eased
// progress (Render).

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "platform/base/Object.h"
#include "platform/runtime/Ease.h"

namespace teller {

class Log;
class Scheduler;

namespace detail {

// Frame times add up with rounding; this much short of the end counts as the end (as Delay does).
inline constexpr float kTweenTimeTolerance = 1e-5f;

class TweenCore {
public:
    enum class State { Playing, Completed, Killed };

    virtual ~TweenCore() = default;

    // Seconds from the beginning (delay included) to the end; infinite for endless loops.
    float span() const {
        return loops < 0 ? std::numeric_limits<float>::infinity() : delay + duration * loops;
    }
    bool IsEndless() const { return loops < 0; }
    // The target (or, for a sequence, any of its tweens' targets) has been destroyed.
    virtual bool TargetLost() const { return hasLink && !link; }

    void Advance(float dt) { Goto(elapsed_ + dt); }
    void Goto(float seconds);
    // Jumps to the end and completes; kills instead when the target is gone.
    void Complete();
    void Kill();
    // Back to the beginning, for a sequence that restarts: playing again, at the start value if
    // the tween had begun.
    void Rewind();
    // Forgets that the tween has begun, so that it takes its start value again.
    void ResetToUnstarted();

    State state = State::Playing;
    float delay = 0;
    float duration = 0;  // one loop
    int loops = 1;       // -1: endless
    Easing easing;
    std::function<void()> onComplete;
    Ref<Object> link;
    bool hasLink = false;
    TweenCore* parent = nullptr;  // the sequence that plays it
    std::int64_t createdFrame = 0;
    Scheduler* scheduler = nullptr;
    Log* log = nullptr;

protected:
    virtual void Startup() {}
    // Sets the target for an eased progress: 0 is the start value, 1 the end value.
    virtual void Render(float /*progress*/) {}
    // Sets the target at a time within the current loop; value tweens ease and Render.
    virtual void RenderLoop(float loopSeconds);
    // A new loop begins (sequences rewind their tweens).
    virtual void BeginLoop() {}
    virtual void OnKilled() {}

private:
    void Finish();

    float elapsed_ = 0;
    int loop_ = 0;
    bool started_ = false;
};

class SequenceCore final : public TweenCore {
public:
    SequenceCore() { easing = Ease::Linear; }

    void Add(std::shared_ptr<TweenCore> tween, float start);
    void AddInterval(float seconds);
    float lastStart() const { return lastStart_; }
    float end() const { return end_; }
    bool TargetLost() const override;

protected:
    void RenderLoop(float loopSeconds) override;
    void BeginLoop() override;
    void OnKilled() override;

private:
    struct Child {
        std::shared_ptr<TweenCore> tween;
        float start;
        float end;
    };
    std::vector<Child> children_;  // by start time, then in the order added
    float lastStart_ = 0;          // where Join places a tween
    float end_ = 0;                // where Append places one
};

}  // namespace detail
}  // namespace teller
