#pragma once
// Tween: a handle to a running animation of one value; the TweenSystem makes them.
//
//   Tween t = tweens.MoveLocal(transform(), {0, 1, 0}, 0.5f).SetEase(Ease::OutBack);
//   t.OnComplete([this] { arrived = true; });
//   co_await t;  // inside a Task: goes on in the update phase after the tween has completed
//   t.Kill();    // stops where it stands, without OnComplete; awaiters see OperationCanceled
//
// A tween begins in the frame after it was made (and after its delay). It then takes its start
// value from the target, runs `duration` seconds of game time (it stands still while the time
// scale is 0) and completes: it sets its end value, calls OnComplete and lets its awaiters go on.
// SetLoops(n) plays it n times, each time again from its start value; SetLoops(-1) repeats
// without end. A tween whose target object is destroyed before it completes is killed, and its
// awaiters see OperationCanceled; one that has completed stays complete, so an OnComplete that
// destroys the target ends its awaiters' wait normally. Set ease, loops and delay before adding
// a tween to a Sequence, which places it by them. Handles are cheap to copy; an empty one does
// nothing.

#include <functional>
#include <memory>
#include <string_view>

#include "platform/base/AnimationCurve.h"
#include "platform/base/Cancellation.h"
#include "platform/base/Object.h"
#include "platform/runtime/Awaiters.h"
#include "platform/runtime/Ease.h"

namespace teller {

namespace detail {
class TweenCore;
}

class Tween {
public:
    Tween() = default;
    explicit Tween(std::shared_ptr<detail::TweenCore> core) : core_(std::move(core)) {}

    Tween& SetEase(Ease ease);
    // Throws std::invalid_argument for a name that is no ease.
    Tween& SetEase(std::string_view easeName);
    // Progress follows the curve across its keys' time range; an empty curve keeps the ease.
    Tween& SetEase(const AnimationCurve& curve);
    Tween& SetEase(const Easing& easing);
    // 1 plays once, n plays n times, -1 repeats without end; each play starts at the start value.
    Tween& SetLoops(int loops);
    // Seconds of game time before the tween begins, once (not before every loop).
    Tween& SetDelay(float seconds);
    // Ties the tween to an object: it is killed when the object is destroyed. Tweens of a
    // transform or an alpha target are tied to their object already.
    Tween& SetLink(Object& object);
    Tween& OnComplete(std::function<void()> callback);

    // Stops the tween where it stands, without completing it.
    void Kill();
    // Jumps to the end now: the end value is set and OnComplete runs.
    void Complete();

    bool IsValid() const { return core_ != nullptr; }
    // Neither completed nor killed.
    bool IsPlaying() const;
    bool IsComplete() const;
    // Killed, or its target is gone.
    bool IsKilled() const;
    // The length of one loop, in seconds.
    float duration() const;

    // Awaitable completion; a kill, a target destroyed before the end or `token` ends the wait with
    // OperationCanceled. `co_await tween` is Await() without a token.
    PollAwaiter Await(CancellationToken token = {}) const;
    PollAwaiter operator co_await() const { return Await(); }

    const std::shared_ptr<detail::TweenCore>& core() const { return core_; }

protected:
    std::shared_ptr<detail::TweenCore> core_;
};

}  // namespace teller
