/*
 * Places tweens, gaps and callbacks on a sequence's timeline. Each method works out a start time
 * and hands it to the SequenceCore behind the handle, which keeps the children sorted and grows
 * the duration. A callback takes the same path, wrapped as a tween. Calls chain, and on an empty
 * handle they do nothing.
 */
#include "platform/runtime/Sequence.h"

#include <memory>

#include "platform/runtime/TweenCore.h"

namespace teller {

namespace {

detail::SequenceCore* AsSequence(const std::shared_ptr<detail::TweenCore>& core) {
    // Unchecked cast: a Sequence must be built around a SequenceCore.
    return static_cast<detail::SequenceCore*>(core.get());
}

// A tween of no length whose completion is the callback: it runs when the timeline reaches it.
std::shared_ptr<detail::TweenCore> CallbackTween(const detail::TweenCore& sequence,
                                                 std::function<void()> callback) {
    auto core = std::make_shared<detail::TweenCore>();
    core->onComplete = std::move(callback);
    core->scheduler = sequence.scheduler;
    // Finish reports a throwing callback here; without a log the error is dropped.
    core->log = sequence.log;
    return core;
}

}  // namespace

Sequence& Sequence::Append(const Tween& tween) {
    if (core_)
        AsSequence(core_)->Add(tween.core(), AsSequence(core_)->end());
    return *this;
}

Sequence& Sequence::Join(const Tween& tween) {
    // An interval does not move lastStart: after a 0.5 s Append at 0 and AppendInterval(0.2), Join
    // starts at 0, Append at 0.7.
    if (core_)
        AsSequence(core_)->Add(tween.core(), AsSequence(core_)->lastStart());
    return *this;
}

Sequence& Sequence::Insert(float atSeconds, const Tween& tween) {
    if (core_)
        AsSequence(core_)->Add(tween.core(), atSeconds);
    return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
    if (core_)
        AsSequence(core_)->AddInterval(seconds);
    return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> callback) {
    if (core_)
        AsSequence(core_)->Add(CallbackTween(*core_, std::move(callback)),
                               AsSequence(core_)->end());
    return *this;
}

Sequence& Sequence::InsertCallback(float atSeconds, std::function<void()> callback) {
    if (core_)
        AsSequence(core_)->Add(CallbackTween(*core_, std::move(callback)), atSeconds);
    return *this;
}

}  // namespace teller
