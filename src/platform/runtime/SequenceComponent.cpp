// The waits of a component's own sequences.

#include "platform/runtime/SequenceComponent.h"

#include "platform/runtime/Engine.h"

namespace teller {

Scheduler& SequenceComponent::scheduler() const {
    return engine().scheduler();
}

PollAwaiter SequenceComponent::Delay(float seconds) const {
    // The qualifier is needed: inside the class, a plain Delay finds the member overloads and
    // hides the free function.
    return teller::Delay(scheduler(), seconds, DestroyToken());
}

PollAwaiter SequenceComponent::NextFrame() const {
    return teller::NextFrame(scheduler(), DestroyToken());
}

PollAwaiter SequenceComponent::Delay(Scheduler& scheduler, float seconds, CancellationToken token) {
    // Without the qualifier this would call itself without end.
    return teller::Delay(scheduler, seconds, std::move(token));
}

PollAwaiter SequenceComponent::NextFrame(Scheduler& scheduler, CancellationToken token) {
    // Qualified for the same reason; the token is moved on, as this by-value copy is not used
    // again.
    return teller::NextFrame(scheduler, std::move(token));
}

}  // namespace teller
