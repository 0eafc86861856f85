#pragma once
// Invoke: calls one of a component's own operations after a delay of game time.
//
//     Invoke(*this, &LevelManager::LateWin, _timeWaitWin);
//
// The delay counts game time from the frame after the call, so it stands still while the time
// scale is 0; the operation runs in the update phase of the frame in which the time is up. Each
// call schedules one invocation, and several may wait at once. An invocation whose component's
// object is destroyed first is dropped. An error the operation throws goes to the log of
// unobserved errors.

#include <functional>

#include "platform/runtime/Engine.h"
#include "platform/runtime/Task.h"
#include "platform/scene/Component.h"

namespace teller {

namespace detail {
Task<> InvokeAfter(Scheduler& scheduler, float seconds, CancellationToken token,
                   std::function<void()> operation);
}  // namespace detail

template <class C>
void Invoke(C& component, void (C::*operation)(), float seconds) {
    C* self = &component;
    detail::InvokeAfter(component.engine().scheduler(), seconds, component.DestroyToken(),
                        [self, operation] { (self->*operation)(); })
        .Forget();
}

}  // namespace teller
