#pragma once
// TweenSystem: the engine module that makes and advances tweens.
//
//   engine.EmplaceSystem<TweenSystem>(engine);             // once, by the application
//   auto& tweens = engine().RequireSystem<TweenSystem>();  // in a component
//   tweens.MoveLocal(transform(), {0, 2, 0}, 0.4f).SetEase(Ease::OutBack);
//   co_await tweens.Fade(image, 1.0f, fadeDuration);
//
// Tweens advance in the update phase after the update-phase continuations, by game time, so a
// time scale of 0 freezes them. Every tween eases with the default ease (out quad unless set)
// until told otherwise; shakes run linearly. Transform tweens are tied to the transform's object
// and fades to their target's object: when it is destroyed, the tween is killed. When the active
// scene goes, every tween is killed.

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "platform/base/Math.h"
#include "platform/runtime/AlphaTarget.h"
#include "platform/runtime/Engine.h"
#include "platform/runtime/Sequence.h"
#include "platform/runtime/Tween.h"

namespace teller {

class TweenSystem : public EngineSystem {
public:
    explicit TweenSystem(Engine& engine) : engine_(engine) {}
    ~TweenSystem() override;

    // World position, then its single axes.
    Tween Move(Transform& transform, Vec3 to, float duration);
    Tween MoveX(Transform& transform, float to, float duration);
    Tween MoveY(Transform& transform, float to, float duration);
    Tween MoveZ(Transform& transform, float to, float duration);
    // Local position, then its single axes.
    Tween MoveLocal(Transform& transform, Vec3 to, float duration);
    Tween MoveLocalX(Transform& transform, float to, float duration);
    Tween MoveLocalY(Transform& transform, float to, float duration);
    Tween MoveLocalZ(Transform& transform, float to, float duration);
    // To a rotation given as Euler degrees, the shortest way (never more than half a turn).
    Tween Rotate(Transform& transform, Vec3 eulerTo, float duration);
    Tween RotateLocal(Transform& transform, Vec3 eulerTo, float duration);
    // Local scale.
    Tween Scale(Transform& transform, Vec3 to, float duration);
    // Shakes the local scale about its start value: `vibrato` swings per second, each up to
    // `strength` (per axis), turned up to `randomness` degrees (0 to 180) from the reverse of the
    // last; with `fadeOut` the swings shrink to nothing. It ends exactly on the start scale.
    Tween ShakeScale(Transform& transform, float duration, Vec3 strength, int vibrato = 10,
                     float randomness = 90, bool fadeOut = true);
    Tween ShakeScale(Transform& transform, float duration, float strength, int vibrato = 10,
                     float randomness = 90, bool fadeOut = true);
    Tween Fade(AlphaTarget& target, float to, float duration);
    // Any float, through a getter (read when the tween begins) and a setter. Tie it to its
    // owner with SetLink when the setter reaches into an object.
    Tween To(std::function<float()> getter, std::function<void(float)> setter, float to,
             float duration);
    Sequence NewSequence();

    void KillAll();
    // Kills the running tweens tied to `object` (not those inside sequences); returns how many.
    std::size_t KillTweensOf(const Object& object);
    // Tweens running on their own (a sequence counts as one).
    std::size_t runningCount() const;

    Ease defaultEase() const { return defaultEase_; }
    void SetDefaultEase(Ease ease) { defaultEase_ = ease; }

    void OnUpdate(Engine& engine) override;
    void OnSceneUnloading(Engine& engine, Scene& scene) override;

private:
    Tween Start(std::shared_ptr<detail::TweenCore> core, Object* link, float duration);
    Tween MovePosition(Transform& transform, bool local, int axis, Vec3 to, float duration);

    Engine& engine_;
    std::vector<std::shared_ptr<detail::TweenCore>> running_;
    Ease defaultEase_ = kDefaultEase;
    bool updating_ = false;
};

}  // namespace teller
