#include "core/StateMachine.h"

#include "platform/runtime/Awaiters.h"
#include "platform/runtime/Engine.h"

namespace teller {

Task<> StateMachine::SetState(std::shared_ptr<State> newState) {
    if (newState == state) co_return;
    const CancellationToken token = DestroyToken();
    if (state) {
        state->StopState().Forget();
        const std::shared_ptr<State> leaving = state;
        co_await WaitUntil(engine().scheduler(), [leaving] { return !leaving->isStateActive; },
                           token);
    }
    state = std::move(newState);
    if (state) state->StartState().Forget();
}

}  // namespace teller
