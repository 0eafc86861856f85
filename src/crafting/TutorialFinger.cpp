/*
 * Starts one endless tween or sequence, chosen by animationType, and stops it when the finger is
 * destroyed. AnimateAsync starts by itself and holds until the two points are known, so Initialize
 * may come before or after the start.
 */
#include "crafting/TutorialFinger.h"

#include "platform/di/ComponentRegistry.h"
#include "platform/runtime/Awaiters.h"
#include "platform/runtime/Engine.h"
#include "platform/runtime/TweenSystem.h"

namespace teller {

TELLER_REGISTER_COMPONENT(TutorialFinger);

void TutorialFinger::Reflect(Fields& f) {
    f("animationType", animationType);
    f("timeToMove", timeToMove);
    f("moveCurve", moveCurve);
    f("isInitialized", isInitialized);
}

void TutorialFinger::Initialize(Vec3 start, Vec3 target) {
    startPosition = start;
    targetPosition = target;
    isInitialized = true;
}

Task<> TutorialFinger::AnimateAsync() {
    const bool smooth = animationType != AnimationType::Snapping;
    co_await WaitUntil([this] { return isInitialized; });
    TweenSystem& tweens = engine().RequireSystem<TweenSystem>();
    if (smooth) {
        sequence = tweens.NewSequence();
        // Both legs are linear because moveCurve is laid over the whole round trip; a curve on
        // each leg as well would distort it. With timeToMove 1 a loop lasts 2 s.
        sequence.Append(tweens.Move(transform(), targetPosition, timeToMove).SetEase(Ease::Linear))
            .Append(tweens.Move(transform(), startPosition, timeToMove).SetEase(Ease::Linear));
        sequence.SetEase(moveCurve);
        sequence.SetLoops(-1);
    } else {
        tween =
            tweens.Move(transform(), targetPosition, timeToMove).SetEase(moveCurve).SetLoops(-1);
    }
}

void TutorialFinger::OnDestroy() {
    // The loops never end by themselves, so the handle that AnimateAsync filled for this type must
    // be killed.
    if (animationType == AnimationType::Snapping)
        tween.Kill();
    else
        sequence.Kill();
}

}  // namespace teller
