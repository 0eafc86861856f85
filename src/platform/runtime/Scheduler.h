#pragma once
// Scheduler: where suspended sequences wait, resumed in the update phase of the frame.
//
// Each waiter has a poll that says whether it may go on, and a cancellation token. Once per update
// phase, after the components' Update, every waiter registered in an earlier frame is tested: a
// cancelled token resumes it with OperationCanceled (the token is tested before the poll, so a
// poll never runs for an owner that is gone); a poll that answers Ready resumes it. A poll that
// throws resumes its waiter with that error in `error` (when given), and the frame goes on.

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <vector>

#include "platform/base/Cancellation.h"

namespace teller {

class Time;

enum class WaitState { Pending, Ready, Cancelled };

class Scheduler {
public:
    explicit Scheduler(const Time& time) : time_(time) {}
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    using Poll = std::function<WaitState()>;
    // Suspends `handle` until its poll says Ready or Cancelled. `outcome` receives the verdict.
    void Wait(std::coroutine_handle<> handle, CancellationToken token, Poll poll,
              WaitState* outcome, std::exception_ptr* error = nullptr);

    // Runs the update-phase continuations of this frame.
    void RunUpdatePhase();
    // Resumes every waiter with a cancellation, as when the engine shuts down.
    void CancelAll();
    std::size_t waitingCount() const { return waiters_.size(); }
    const Time& time() const { return time_; }

private:
    struct Waiter {
        std::coroutine_handle<> handle;
        CancellationToken token;
        Poll poll;
        WaitState* outcome;
        std::int64_t frame;
        std::exception_ptr* error;
    };
    const Time& time_;
    std::vector<Waiter> waiters_;
    std::vector<Waiter> running_;
};

}  // namespace teller
