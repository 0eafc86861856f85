#include "core/StateMachine.h"

#include "platform/runtime/Awaiters.h"

namespace teller {

Task<> StateMachine::SetState(std::shared_ptr<State> newState) {
    if (changing) {
        arriving = std::move(newState);
        co_await WaitUntil([this] { return !changing; });
        co_return;
    }
    if (newState == state)
        co_return;
    if (state) {
        changing = true;
        arriving = std::move(newState);
        // Held here, so the state that is stopping outlives the wait whatever `state` becomes.
        const std::shared_ptr<State> leaving = state;
        const State* watched = leaving.get();
        leaving->StopState().Forget();
        co_await WaitUntil([watched] { return !watched->isStateActive; });
        changing = false;
        newState = std::move(arriving);
    }
    state = std::move(newState);
    if (state)
        state->StartState().Forget();
}

}  // namespace teller
