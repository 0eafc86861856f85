#include "platform/runtime/Scheduler.h"

#include "platform/runtime/Time.h"

namespace teller {

Scheduler::~Scheduler() {
    CancelAll();
}

void Scheduler::Wait(std::coroutine_handle<> handle, CancellationToken token, Poll poll,
                     WaitState* outcome, std::exception_ptr* error) {
    waiters_.push_back(
        {handle, std::move(token), std::move(poll), outcome, time_.frameCount(), error});
}

void Scheduler::RunUpdatePhase() {
    const std::int64_t frame = time_.frameCount();
    running_.clear();
    running_.swap(waiters_);
    // Waiters added while this runs (by resumed sequences) wait for the next frame.
    std::size_t i = 0;
    for (; i < running_.size(); ++i) {
        Waiter& w = running_[i];
        WaitState state = WaitState::Pending;
        if (w.frame < frame) {
            if (w.token.IsCancelled()) {
                state = WaitState::Cancelled;
            } else {
                try {
                    state = w.poll();
                } catch (...) {
                    // The error belongs to the sequence that waits, not to the frame.
                    if (w.error)
                        *w.error = std::current_exception();
                    state = WaitState::Cancelled;
                }
            }
        }
        if (state == WaitState::Pending) {
            waiters_.push_back(std::move(w));
            continue;
        }
        *w.outcome = state;
        w.handle.resume();
    }
    running_.clear();
}

void Scheduler::CancelAll() {
    // A sequence that catches its cancellation and waits again is cancelled again; a bounded
    // number of rounds keeps a stubborn one from holding shutdown forever.
    for (int round = 0; round < 8 && !waiters_.empty(); ++round) {
        std::vector<Waiter> all;
        all.swap(waiters_);
        for (Waiter& w : all) {
            *w.outcome = WaitState::Cancelled;
            w.handle.resume();
        }
    }
    waiters_.clear();
}

}  // namespace teller
