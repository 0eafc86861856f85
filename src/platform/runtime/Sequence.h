#pragma once
// Sequence: a tween made of other tweens placed on one timeline; TweenSystem::NewSequence makes
// one.
//
//   Sequence s = tweens.NewSequence();
//   s.Append(tweens.MoveLocal(t, a, 0.5f))    // starts when everything before it has ended
//    .Join(tweens.Scale(t, Vec3(2), 0.5f))    // starts with the tween added last
//    .AppendInterval(0.2f)
//    .AppendCallback([] { ... });
//   s.SetLoops(-1);
//
// A tween added to a sequence stops running on its own and plays when the sequence reaches it:
// it takes its start value then, so a tween appended after another starts where that one ended.
// Tweens play in the order of their start times, and in the order they were added among equal
// starts. A sequence's own ease (Linear unless set) shapes its timeline; each tween keeps its own
// ease. When a sequence restarts a loop, its tweens go back to their start values. Killing a
// sequence kills its tweens; a sequence one of whose targets is destroyed is killed. A tween that
// repeats without end plays once inside a sequence.

#include <functional>

#include "platform/runtime/Tween.h"

namespace teller {

class Sequence : public Tween {
public:
    Sequence() = default;
    explicit Sequence(std::shared_ptr<detail::TweenCore> core) : Tween(std::move(core)) {}

    Sequence& Append(const Tween& tween);
    Sequence& Join(const Tween& tween);
    Sequence& Insert(float atSeconds, const Tween& tween);
    Sequence& AppendInterval(float seconds);
    Sequence& AppendCallback(std::function<void()> callback);
    Sequence& InsertCallback(float atSeconds, std::function<void()> callback);
};

}  // namespace teller
