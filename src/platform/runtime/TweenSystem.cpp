/*
 * Makes the tweens that drive transforms, alpha targets and plain floats, and advances them from
 * OnUpdate. A factory method wraps its target in a TweenCore subclass and passes it to Start,
 * which fills in the shared settings and appends it to running_. OnUpdate walks that list, kills
 * tweens whose target is gone, advances the others and then erases those that ended or now belong
 * to a sequence. The subclasses take their start value in Startup rather than in the constructor,
 * so a tween sets off from where its target is when it begins.
 */
#include "platform/runtime/TweenSystem.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string>

#include "platform/runtime/TweenCore.h"
#include "platform/scene/GameObject.h"

namespace teller {

using detail::TweenCore;

namespace {

// Exact at both ends, unlike a + (b - a) * t, so a tween lands on its end value.
template <class T>
T Mix(const T& a, const T& b, float t) {
    // A t outside 0 to 1 carries on past the ends, which overshooting eases rely on: from 2 to 6
    // at t = 1.1 gives -0.2 + 6.6 = 6.4.
    return a * (1 - t) + b * t;
}

// Moves a transform in world or local space, on all axes or on a single one. It keeps a plain
// reference, so it must not render once the transform is gone; the link to the game object, passed
// to Start by MovePosition, is what lets OnUpdate kill it first.
class PositionTween final : public TweenCore {
public:
    PositionTween(Transform& transform, bool local, int axis, Vec3 to)
        : transform_(transform), local_(local), axis_(axis), to_(to) {}

private:
    Vec3 Read() const { return local_ ? transform_.localPosition() : transform_.position(); }
    void Startup() override { from_ = Read(); }
    void Render(float progress) override {
        Vec3 p;
        if (axis_ < 0) {
            p = Mix(from_, to_, progress);
        } else {
            // The position is read afresh so that only this axis is overwritten, and a MoveX and a
            // MoveY can share a transform. Going from x = 0 to 10, progress 0.5 writes x = 5 and
            // leaves y and z as they are now.
            p = Read();
            p[axis_] = Mix(from_[axis_], to_[axis_], progress);
        }
        if (local_)
            transform_.SetLocalPosition(p);
        else
            transform_.SetPosition(p);
    }

    Transform& transform_;
    bool local_;
    int axis_;  // -1: all three
    Vec3 from_{0};
    Vec3 to_;
};

class RotationTween final : public TweenCore {
public:
    RotationTween(Transform& transform, bool local, Vec3 eulerTo)
        : transform_(transform), local_(local), to_(math::FromEuler(eulerTo)) {}

private:
    void Startup() override { from_ = local_ ? transform_.localRotation() : transform_.rotation(); }
    void Render(float progress) override {
        // At exactly 1 the stored end rotation is used, free of the slerp's rounding. Other
        // values, including those an overshooting ease pushes past 1, go through the unclamped
        // slerp.
        const Quat q = progress == 1 ? to_ : math::SlerpUnclamped(from_, to_, progress);
        if (local_)
            transform_.SetLocalRotation(q);
        else
            transform_.SetRotation(q);
    }

    Transform& transform_;
    bool local_;
    Quat from_ = math::kIdentity;
    Quat to_;
};

class ScaleTween final : public TweenCore {
public:
    ScaleTween(Transform& transform, Vec3 to) : transform_(transform), to_(to) {}

private:
    void Startup() override { from_ = transform_.localScale(); }
    void Render(float progress) override { transform_.SetLocalScale(Mix(from_, to_, progress)); }

    Transform& transform_;
    Vec3 from_{1};
    Vec3 to_;
};

// Shakes by following a path of random offsets around the start scale. Startup draws the whole
// path once, so Render depends on progress alone and can be asked for any moment in any order.
class ShakeScaleTween final : public TweenCore {
public:
    ShakeScaleTween(Transform& transform, Random& random, Vec3 strength, int vibrato,
                    float randomness, bool fadeOut)
        : transform_(transform),
          random_(random),
          strength_(strength),
          vibrato_(std::max(vibrato, 1)),
          randomness_(std::clamp(randomness, 0.0f, 180.0f)),
          fadeOut_(fadeOut) {}

private:
    // Picks a unit vector evenly over the sphere: equal steps of height z cover equal areas, so z
    // and the angle phi can be drawn independently. r is the radius of the circle at height z.
    Vec3 RandomDirection() {
        const float z = random_.Range(-1.0f, 1.0f);
        const float phi = random_.Range(0.0f, 2 * std::numbers::pi_v<float>);
        const float r = std::sqrt(std::max(0.0f, 1 - z * z));
        return {r * std::cos(phi), r * std::sin(phi), z};
    }

    // The swings are drawn when the shake begins; the last point is the start scale itself.
    void Startup() override {
        from_ = transform_.localScale();
        // With a vibrato of 10 and a duration of 0.5 there are 5 swings and 6 points, of which
        // points 0 and 5 stay zero. The minimum of 2 leaves at least one point that moves. The
        // duration must be set by now, which Start does.
        const int swings = std::max(2, math::Round(static_cast<float>(vibrato_) * duration));
        offsets_.assign(static_cast<std::size_t>(swings) + 1, Vec3(0));
        Vec3 direction = RandomDirection();
        for (int i = 1; i < swings; ++i) {
            if (i > 1) {
                Vec3 axis = glm::cross(direction, RandomDirection());
                // A random direction almost parallel to the current one gives a cross product too
                // short to serve as an axis. Right and then up are tried instead, since no
                // direction is parallel to both.
                if (glm::length(axis) < 1e-4f)
                    axis = glm::cross(direction, math::kRight);
                if (glm::length(axis) < 1e-4f)
                    axis = glm::cross(direction, math::kUp);
                const float turn = random_.Range(-randomness_, randomness_);
                // The negation sends the swing to the other side, and the turn tilts it off that
                // line. With a randomness of 0 the swings alternate along one line.
                direction = math::AngleAxis(turn, axis) * -direction;
            }
            // With 5 swings, points 1 to 4 are scaled by 0.8, 0.6, 0.4 and 0.2.
            const float fade =
                fadeOut_ ? 1 - static_cast<float>(i) / static_cast<float>(swings) : 1.0f;
            offsets_[static_cast<std::size_t>(i)] = direction * strength_ * fade;
        }
    }
    void Render(float progress) override {
        // The path has no points beyond its ends, so an ease that overshoots is held at them.
        const float p = std::clamp(progress, 0.0f, 1.0f);
        const std::size_t segments = offsets_.size() - 1;
        const float at = p * static_cast<float>(segments);
        // With 5 segments, p = 0.5 gives at = 2.5, halfway between points 2 and 3. At p = 1 the
        // index is held to 4 and the fraction becomes 1, which lands on the last point without
        // reading past it.
        const std::size_t i = std::min(static_cast<std::size_t>(at), segments - 1);
        const Vec3 offset = Mix(offsets_[i], offsets_[i + 1], at - static_cast<float>(i));
        transform_.SetLocalScale(from_ + offset);
    }

    Transform& transform_;
    Random& random_;
    Vec3 strength_;
    int vibrato_;
    float randomness_;
    bool fadeOut_;
    Vec3 from_{1};
    // Two zero points form one segment, so Render has something to index even before Startup.
    std::vector<Vec3> offsets_{Vec3(0), Vec3(0)};
};

class AlphaTween final : public TweenCore {
public:
    AlphaTween(AlphaTarget& target, float to) : target_(target), to_(to) {}

private:
    void Startup() override { from_ = target_.alpha(); }
    void Render(float progress) override { target_.SetAlpha(Mix(from_, to_, progress)); }

    AlphaTarget& target_;
    float from_ = 0;
    float to_;
};

// Drives a value through callbacks. Both may be empty: without a getter it starts from 0, and
// without a setter it only lets time pass.
class FloatTween final : public TweenCore {
public:
    FloatTween(std::function<float()> getter, std::function<void(float)> setter, float to)
        : getter_(std::move(getter)), setter_(std::move(setter)), to_(to) {}

private:
    void Startup() override { from_ = getter_ ? getter_() : 0.0f; }
    void Render(float progress) override {
        if (setter_)
            setter_(Mix(from_, to_, progress));
    }

    std::function<float()> getter_;
    std::function<void(float)> setter_;
    float from_ = 0;
    float to_;
};

constexpr int kAllAxes = -1;

}  // namespace

// A core can outlive this list through its handle, so it is marked killed rather than left playing
// with nothing to advance it.
TweenSystem::~TweenSystem() {
    KillAll();
}

// Applies the settings common to all tweens and puts the core on the running list. A negative
// duration becomes 0. The default ease overwrites whatever the core's constructor chose, so a
// different ease has to be set afterwards.
Tween TweenSystem::Start(std::shared_ptr<TweenCore> core, Object* link, float duration) {
    core->duration = std::max(duration, 0.0f);
    core->easing = defaultEase_;
    core->createdFrame = engine_.time().frameCount();
    core->scheduler = &engine_.scheduler();
    core->log = &engine_.log();
    // hasLink stays true after the object dies, which lets TargetLost tell a destroyed target from
    // a tween that never had one.
    if (link) {
        core->link = Ref<Object>(link);
        core->hasLink = true;
    }
    running_.push_back(core);
    return Tween(std::move(core));
}

Tween TweenSystem::MovePosition(Transform& transform, bool local, int axis, Vec3 to,
                                float duration) {
    return Start(std::make_shared<PositionTween>(transform, local, axis, to),
                 &transform.gameObject(), duration);
}

Tween TweenSystem::Move(Transform& t, Vec3 to, float d) {
    return MovePosition(t, false, kAllAxes, to, d);
}
// The single-axis methods fill all three components with the value, but Render reads only the one
// at the given axis.
Tween TweenSystem::MoveX(Transform& t, float to, float d) {
    return MovePosition(t, false, 0, Vec3(to), d);
}
Tween TweenSystem::MoveY(Transform& t, float to, float d) {
    return MovePosition(t, false, 1, Vec3(to), d);
}
Tween TweenSystem::MoveZ(Transform& t, float to, float d) {
    return MovePosition(t, false, 2, Vec3(to), d);
}
Tween TweenSystem::MoveLocal(Transform& t, Vec3 to, float d) {
    return MovePosition(t, true, kAllAxes, to, d);
}
Tween TweenSystem::MoveLocalX(Transform& t, float to, float d) {
    return MovePosition(t, true, 0, Vec3(to), d);
}
Tween TweenSystem::MoveLocalY(Transform& t, float to, float d) {
    return MovePosition(t, true, 1, Vec3(to), d);
}
Tween TweenSystem::MoveLocalZ(Transform& t, float to, float d) {
    return MovePosition(t, true, 2, Vec3(to), d);
}

Tween TweenSystem::Rotate(Transform& t, Vec3 eulerTo, float d) {
    return Start(std::make_shared<RotationTween>(t, false, eulerTo), &t.gameObject(), d);
}

Tween TweenSystem::RotateLocal(Transform& t, Vec3 eulerTo, float d) {
    return Start(std::make_shared<RotationTween>(t, true, eulerTo), &t.gameObject(), d);
}

Tween TweenSystem::Scale(Transform& t, Vec3 to, float d) {
    return Start(std::make_shared<ScaleTween>(t, to), &t.gameObject(), d);
}

Tween TweenSystem::ShakeScale(Transform& t, float duration, Vec3 strength, int vibrato,
                              float randomness, bool fadeOut) {
    Tween tween = Start(std::make_shared<ShakeScaleTween>(t, engine_.random(), strength, vibrato,
                                                          randomness, fadeOut),
                        &t.gameObject(), duration);
    // The timing and fading of the swings are already in the path; a curved ease would crowd them
    // towards one end.
    return tween.SetEase(Ease::Linear);
}

Tween TweenSystem::ShakeScale(Transform& t, float duration, float strength, int vibrato,
                              float randomness, bool fadeOut) {
    return ShakeScale(t, duration, Vec3(strength), vibrato, randomness, fadeOut);
}

Tween TweenSystem::Fade(AlphaTarget& target, float to, float d) {
    // The cast looks for the Object side of the target. If it has none the result is null, and the
    // fade runs without being tied to any lifetime.
    return Start(std::make_shared<AlphaTween>(target, to), dynamic_cast<Object*>(&target), d);
}

Tween TweenSystem::To(std::function<float()> getter, std::function<void(float)> setter, float to,
                      float d) {
    return Start(std::make_shared<FloatTween>(std::move(getter), std::move(setter), to), nullptr,
                 d);
}

Sequence TweenSystem::NewSequence() {
    // Linear is set again here because Start has just replaced the ease from SequenceCore's
    // constructor.
    return Sequence(
        Start(std::make_shared<detail::SequenceCore>(), nullptr, 0).SetEase(Ease::Linear).core());
}

void TweenSystem::KillAll() {
    // By index: killing a sequence may run nothing, but stay safe if a callback adds tweens.
    for (std::size_t i = 0; i < running_.size(); ++i)
        running_[i]->Kill();
    // During OnUpdate the list must keep its length, since the loop there indexes up to a count
    // taken earlier. The killed tweens are erased at the end of that update instead.
    if (!updating_)
        running_.clear();
}

std::size_t TweenSystem::KillTweensOf(const Object& object) {
    std::size_t killed = 0;
    for (std::size_t i = 0; i < running_.size(); ++i) {
        TweenCore& t = *running_[i];
        // A tween with a parent is driven by its sequence, so it is neither killed nor counted
        // here. Killed entries stay in the list until the next OnUpdate, which keeps indices valid
        // if this is called from a callback.
        if (t.parent || t.state != TweenCore::State::Playing || !t.hasLink)
            continue;
        if (t.link.Get() != &object)
            continue;
        t.Kill();
        ++killed;
    }
    return killed;
}

// Goes by state rather than list size, as ended tweens linger until OnUpdate erases them.
std::size_t TweenSystem::runningCount() const {
    return static_cast<std::size_t>(std::count_if(
        running_.begin(), running_.end(),
        [](const auto& t) { return !t->parent && t->state == TweenCore::State::Playing; }));
}

void TweenSystem::OnUpdate(Engine& engine) {
    const float dt = engine.time().deltaTime();
    const std::int64_t frame = engine.time().frameCount();
    updating_ = true;
    // By index over the tweens present now: callbacks may start new ones, which wait a frame.
    const std::size_t count = running_.size();
    for (std::size_t i = 0; i < count; ++i) {
        // The raw pointer survives a callback that adds tweens: the vector may move its shared
        // pointers, but the cores stay put, and nothing is removed while updating_ is set.
        TweenCore* t = running_[i].get();
        if (t->parent || t->state != TweenCore::State::Playing)
            continue;
        // Comes before the time check so that a lost target ends its tween even while time is
        // frozen, and before Advance so that Render does not touch a dead reference.
        if (t->TargetLost()) {
            t->Kill();
            continue;
        }
        // A tween made in frame 100 is first advanced in frame 101, wherever in frame 100 it was
        // made.
        if (dt <= 0 || t->createdFrame >= frame)
            continue;
        try {
            t->Advance(dt);
        } catch (const std::exception& e) {
            // A setter that throws stops its own tween, not the frame.
            engine.log().Error(std::string("Tween failed: ") + e.what());
            t->Kill();
        }
    }
    updating_ = false;
    // Tweens taken over by a sequence leave the list here; the sequence holds its own shared
    // pointer to them.
    std::erase_if(running_, [](const std::shared_ptr<TweenCore>& t) {
        return t->parent || t->state != TweenCore::State::Playing;
    });
}

void TweenSystem::OnSceneUnloading(Engine&, Scene&) {
    KillAll();
}

}  // namespace teller
