#include "platform/runtime/TweenCore.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>

#include "platform/base/Log.h"

namespace teller::detail {

void TweenCore::Goto(float seconds) {
    if (state != State::Playing)
        return;
    elapsed_ = std::max(seconds, 0.0f);
    if (elapsed_ < delay)
        return;
    if (!started_) {
        started_ = true;
        Startup();
    }
    if (duration <= 0) {
        RenderLoop(0);
        if (!IsEndless() && state == State::Playing)
            Finish();
        return;
    }
    const bool finished = !IsEndless() && elapsed_ + kTweenTimeTolerance >= span();
    int loop = loops - 1;
    float loopSeconds = duration;
    if (!finished) {
        const float t = elapsed_ - delay;
        loop = static_cast<int>(std::floor(t / duration));
        if (!IsEndless())
            loop = std::min(loop, loops - 1);
        loopSeconds = std::clamp(t - static_cast<float>(loop) * duration, 0.0f, duration);
    }
    if (loop != loop_) {
        // Close the loop it was in (a sequence's tweens complete), then start the new one.
        if (loop > loop_)
            RenderLoop(duration);
        if (state != State::Playing)
            return;
        BeginLoop();
        if (state != State::Playing)
            return;
        if (IsEndless()) {
            // An endless tween only needs its place in the current loop; keeps the clock small.
            elapsed_ -= static_cast<float>(loop) * duration;
            loop = 0;
        }
        loop_ = loop;
    }
    RenderLoop(loopSeconds);
    if (finished && state == State::Playing)
        Finish();
}

void TweenCore::Complete() {
    if (state != State::Playing)
        return;
    if (TargetLost()) {
        Kill();
        return;
    }
    if (!started_) {
        started_ = true;
        Startup();
    }
    if (state != State::Playing)
        return;
    RenderLoop(duration);
    if (state == State::Playing)
        Finish();
}

void TweenCore::Kill() {
    if (state != State::Playing)
        return;
    state = State::Killed;
    OnKilled();
}

void TweenCore::Rewind() {
    if (state == State::Killed)
        return;
    state = State::Playing;
    elapsed_ = 0;
    loop_ = 0;
    if (started_)
        RenderLoop(0);
}

void TweenCore::ResetToUnstarted() {
    if (state == State::Completed)
        state = State::Playing;
    elapsed_ = 0;
    loop_ = 0;
    started_ = false;
}

void TweenCore::RenderLoop(float loopSeconds) {
    Render(easing.Evaluate(duration > 0 ? loopSeconds / duration : 1.0f));
}

void TweenCore::Finish() {
    state = State::Completed;
    if (!onComplete)
        return;
    // A copy: the callback may replace itself, and a sequence calls it again on its next loop.
    const std::function<void()> callback = onComplete;
    try {
        callback();
    } catch (const std::exception& e) {
        if (log)
            log->Error(std::string("Tween OnComplete failed: ") + e.what());
    }
}

void SequenceCore::Add(std::shared_ptr<TweenCore> tween, float start) {
    if (!tween || tween.get() == this)
        return;
    if (tween->IsEndless())
        tween->loops = 1;
    tween->parent = this;
    tween->ResetToUnstarted();
    start = std::max(start, 0.0f);
    const float end = start + tween->span();
    const auto at = std::upper_bound(children_.begin(), children_.end(), start,
                                     [](float s, const Child& c) { return s < c.start; });
    children_.insert(at, Child{std::move(tween), start, end});
    lastStart_ = start;
    end_ = std::max(end_, end);
    duration = end_;
}

void SequenceCore::AddInterval(float seconds) {
    end_ += std::max(seconds, 0.0f);
    duration = end_;
}

bool SequenceCore::TargetLost() const {
    if (TweenCore::TargetLost())
        return true;
    return std::any_of(children_.begin(), children_.end(),
                       [](const Child& c) { return c.tween->TargetLost(); });
}

void SequenceCore::RenderLoop(float loopSeconds) {
    // The loop's end is exact whatever the ease says, so that every tween in it completes.
    float at = duration;
    if (loopSeconds < duration)
        at = std::clamp(easing.Evaluate(loopSeconds / duration), 0.0f, 1.0f) * duration;
    // By index: a callback may add to the sequence.
    for (std::size_t i = 0; i < children_.size() && state == State::Playing; ++i) {
        const Child c = children_[i];
        if (c.tween->state != State::Playing || at + kTweenTimeTolerance < c.start)
            continue;
        c.tween->Goto(at + kTweenTimeTolerance >= c.end ? c.tween->span() : at - c.start);
    }
}

void SequenceCore::BeginLoop() {
    // Latest first, so that where several tweens drive one value the earliest start value wins.
    for (std::size_t i = children_.size(); i-- > 0;)
        children_[i].tween->Rewind();
}

void SequenceCore::OnKilled() {
    for (const Child& c : children_)
        c.tween->Kill();
}

}  // namespace teller::detail
