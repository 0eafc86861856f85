/*
 * Runs a plain callback once a cancellable wait ends; a cancelled wait throws, so the callback is
 * skipped.
 */
#include "platform/runtime/Invoke.h"

#include "platform/runtime/Awaiters.h"

namespace teller::detail {

Task<> InvokeAfter(Scheduler& scheduler, float seconds, CancellationToken token,
                   std::function<void()> operation) {
    co_await Delay(scheduler, seconds, token);
    operation();
}

}  // namespace teller::detail
