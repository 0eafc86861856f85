#pragma once
// Awaiters for sequences: each takes a cancellation token and resumes in the update phase.
//
//   co_await NextFrame(scheduler, token);           // the next frame's update phase
//   co_await WaitUntil(scheduler, [&]{...}, token); // tested now, then once per update phase
//   co_await Delay(scheduler, seconds, token);      // seconds of game time
//
// A cancelled token ends the wait by throwing OperationCanceled from the co_await; a condition
// that throws ends it with its error. A component's sequences use its own forms instead, which
// need no scheduler and no token (SequenceComponent.h):
//
//   co_await NextFrame();  co_await WaitUntil([this]{...});  co_await Delay(seconds);

#include <coroutine>
#include <exception>
#include <functional>
#include <type_traits>

#include "platform/base/Cancellation.h"
#include "platform/runtime/Scheduler.h"
#include "platform/runtime/Time.h"

namespace teller {

// The common shape: suspend into the scheduler with a poll, throw on cancellation.
class PollAwaiter {
public:
    PollAwaiter(Scheduler& scheduler, CancellationToken token, Scheduler::Poll poll,
                bool testAtCall)
        : scheduler_(scheduler),
          token_(std::move(token)),
          poll_(std::move(poll)),
          testAtCall_(testAtCall) {}

    bool await_ready() {
        token_.ThrowIfCancelled();
        if (!testAtCall_)
            return false;
        const WaitState s = poll_();
        if (s == WaitState::Cancelled)
            throw OperationCanceled();
        return s == WaitState::Ready;
    }
    void await_suspend(std::coroutine_handle<> h) {
        scheduler_.Wait(h, token_, std::move(poll_), &outcome_, &error_);
    }
    void await_resume() const {
        if (error_)
            std::rethrow_exception(error_);
        if (outcome_ == WaitState::Cancelled)
            throw OperationCanceled();
    }

private:
    Scheduler& scheduler_;
    CancellationToken token_;
    Scheduler::Poll poll_;
    bool testAtCall_;
    WaitState outcome_ = WaitState::Ready;
    std::exception_ptr error_;
};

inline PollAwaiter NextFrame(Scheduler& scheduler, CancellationToken token = {}) {
    return PollAwaiter(
        scheduler, std::move(token), [] { return WaitState::Ready; }, false);
}

// The check below turns a g++ 12 double free into a compile error (docs/architecture.md).
template <class Condition>
PollAwaiter WaitUntil(Scheduler& scheduler, Condition condition, CancellationToken token = {}) {
    static_assert(std::is_trivially_destructible_v<Condition> ||
                      std::is_same_v<Condition, std::function<bool()>>,
                  "WaitUntil: capture only pointers and plain values (see the note above)");
    return PollAwaiter(
        scheduler, std::move(token),
        [c = std::move(condition)] { return c() ? WaitState::Ready : WaitState::Pending; }, true);
}

// Counts game time from the frame after the call; stands still while the time scale is 0.
inline PollAwaiter Delay(Scheduler& scheduler, float seconds, CancellationToken token = {}) {
    const Time& time = scheduler.time();
    return PollAwaiter(
        scheduler, std::move(token),
        [&time, left = seconds]() mutable {
            left -= time.deltaTime();
            return left <= 1e-5f ? WaitState::Ready : WaitState::Pending;
        },
        false);
}

}  // namespace teller
