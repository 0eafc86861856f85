/*
 * Forwards a handle's calls to the shared TweenCore, so copies of a handle steer the same tween.
 * Setters and actions skip an empty handle, while an unknown ease name or an await on an empty
 * handle throws. Awaiting registers no callback with the tween: the scheduler polls the core's
 * state.
 */
#include "platform/runtime/Tween.h"

#include <stdexcept>
#include <string>

#include "platform/runtime/TweenCore.h"

namespace teller {

using detail::TweenCore;

Tween& Tween::SetEase(Ease ease) {
    if (core_)
        core_->easing = Easing(ease);
    return *this;
}

Tween& Tween::SetEase(std::string_view easeName) {
    // Looked up before core_ is tested, so a bad name throws even on an empty handle.
    const std::optional<Ease> ease = EaseFromName(easeName);
    if (!ease)
        throw std::invalid_argument("Unknown ease \"" + std::string(easeName) + "\"");
    return SetEase(*ease);
}

Tween& Tween::SetEase(const AnimationCurve& curve) {
    if (core_ && !curve.Empty())
        core_->easing = Easing(curve);
    return *this;
}

Tween& Tween::SetEase(const Easing& easing) {
    if (core_)
        core_->easing = easing;
    return *this;
}

Tween& Tween::SetLoops(int loops) {
    // 0 becomes 1 and -5 becomes -1, so the core sees -1 or a positive count.
    if (core_)
        core_->loops = loops < 0 ? -1 : std::max(loops, 1);
    return *this;
}

Tween& Tween::SetDelay(float seconds) {
    if (core_)
        core_->delay = std::max(seconds, 0.0f);
    return *this;
}

Tween& Tween::SetLink(Object& object) {
    if (core_) {
        core_->link = Ref<Object>(&object);
        core_->hasLink = true;
    }
    return *this;
}

Tween& Tween::OnComplete(std::function<void()> callback) {
    if (core_)
        core_->onComplete = std::move(callback);
    return *this;
}

void Tween::Kill() {
    if (core_)
        core_->Kill();
}

void Tween::Complete() {
    if (core_)
        core_->Complete();
}

bool Tween::IsPlaying() const {
    // Losing the target does not change the state by itself, so a tween still marked Playing may
    // already be dead.
    return core_ && core_->state == TweenCore::State::Playing && !core_->TargetLost();
}

bool Tween::IsComplete() const {
    return core_ && core_->state == TweenCore::State::Completed;
}

bool Tween::IsKilled() const {
    // TargetLost counts only while Playing; a completed tween never turns into a killed one.
    return core_ && (core_->state == TweenCore::State::Killed ||
                     (core_->state == TweenCore::State::Playing && core_->TargetLost()));
}

float Tween::duration() const {
    return core_ ? core_->duration : 0;
}

PollAwaiter Tween::Await(CancellationToken token) const {
    if (!core_ || !core_->scheduler)
        throw std::logic_error("awaiting an empty Tween");
    return PollAwaiter(
        *core_->scheduler, std::move(token),
        [core = core_] {
            // Completion wins: a target destroyed by the tween's own OnComplete ends no wait.
            if (core->state == TweenCore::State::Completed)
                return WaitState::Ready;
            if (core->state == TweenCore::State::Killed || core->TargetLost())
                return WaitState::Cancelled;
            return WaitState::Pending;
        },
        true);
}

}  // namespace teller
