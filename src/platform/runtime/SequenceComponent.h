#pragma once
// SequenceComponent: a component whose sequences wait on its engine's scheduler, ended by its
// object's destruction (the co_await throws OperationCanceled), so a sequence never runs on for a
// component that is gone. A class with sequences of its own derives from it instead of Component:
//
//     co_await WaitUntil([this] { return client->ShowedID; });  // now, then once a frame
//     co_await Delay(animationDuration);                        // seconds of game time
//     co_await NextFrame();
//
// A condition captures only what needs no destructor (this, pointers, numbers): g++ 12 destroys
// a lambda written in a co_await operand twice; anything else fails to compile.

#include <type_traits>
#include <utility>

#include "platform/runtime/Awaiters.h"
#include "platform/scene/Component.h"

namespace teller {

class SequenceComponent : public Component {
public:
    template <class Condition>
    PollAwaiter WaitUntil(Condition condition) const {
        static_assert(std::is_trivially_destructible_v<Condition>,
                      "WaitUntil: capture only pointers and plain values (see above)");
        return teller::WaitUntil(scheduler(), std::move(condition), DestroyToken());
    }
    PollAwaiter Delay(float seconds) const;
    PollAwaiter NextFrame() const;

    // The scheduler's own forms (Awaiters.h), for a wait on another token; the names above hide
    // them in a derived class.
    template <class Condition>
    static PollAwaiter WaitUntil(Scheduler& scheduler, Condition condition,
                                 CancellationToken token = {}) {
        return teller::WaitUntil(scheduler, std::move(condition), std::move(token));
    }
    static PollAwaiter Delay(Scheduler& scheduler, float seconds, CancellationToken token = {});
    static PollAwaiter NextFrame(Scheduler& scheduler, CancellationToken token = {});

private:
    Scheduler& scheduler() const;
};

}  // namespace teller
