// The waits of a component's own sequences (declared in Component.h, templates in Awaiters.h).

#include "platform/runtime/Awaiters.h"
#include "platform/runtime/Engine.h"

namespace teller {

Scheduler& SchedulerOf(const Component& component) {
    return component.engine().scheduler();
}

// The wait carries the component's DestroyToken; once that is cancelled, the co_await throws
// OperationCanceled.
PollAwaiter Component::Delay(float seconds) const {
    return teller::Delay(SchedulerOf(*this), seconds, DestroyToken());
}

PollAwaiter Component::NextFrame() const {
    return teller::NextFrame(SchedulerOf(*this), DestroyToken());
}

PollAwaiter Component::Delay(Scheduler& scheduler, float seconds, CancellationToken token) {
    // The qualified name reaches the free function; a plain Delay would find this member again and
    // call itself without end.
    return teller::Delay(scheduler, seconds, std::move(token));
}

PollAwaiter Component::NextFrame(Scheduler& scheduler, CancellationToken token) {
    return teller::NextFrame(scheduler, std::move(token));
}

}  // namespace teller
