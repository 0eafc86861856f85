/*
 * Changes states one at a time: a single call does the stopping and starting, while calls that
 * arrive meanwhile only replace its target and wait.
 */
#include "core/StateMachine.h"

#include "platform/runtime/Awaiters.h"

namespace teller {

Task<> StateMachine::SetState(std::shared_ptr<State> newState) {
    if (changing_) {
        arriving_ = std::move(newState);
        co_await WaitUntil([this] { return !changing_; });
        co_return;
    }
    if (newState == state)
        co_return;
    if (state) {
        changing_ = true;
        arriving_ = std::move(newState);
        // Held here, so the state that is stopping outlives the wait whatever `state` becomes.
        const std::shared_ptr<State> leaving = state;
        const State* watched = leaving.get();
        leaving->StopState().Forget();
        co_await WaitUntil([watched] { return !watched->isStateActive; });
        changing_ = false;
        // Taken from arriving_, not from this call's own argument: if B was asked for and then C
        // while A was stopping, C starts here.
        newState = std::move(arriving_);
    }
    state = std::move(newState);
    if (state)
        state->StartState().Forget();
}

}  // namespace teller
