#include "core/StateMachine.h"

#include "platform/runtime/Awaiters.h"
#include "platform/runtime/Engine.h"

namespace teller {

Task<> StateMachine::SetState(std::shared_ptr<State> newState) {
    if (newState == state)
        co_return;
    const CancellationToken token = DestroyToken();
    if (state) {
        state->StopState().Forget();
        const State* leaving = state.get();  // kept alive by `state` while this waits
        co_await WaitUntil(
            engine().scheduler(), [leaving] { return !leaving->isStateActive; }, token);
    }
    state = std::move(newState);
    if (state)
        state->StartState().Forget();
}

}  // namespace teller
