#pragma once
// TutorialFinger: the hint's animated finger, gliding from a start to a target point, endlessly.
//
// `Snapping` glides to the target and jumps back to where it was made; `Smooth` glides there and
// back. The animation waits until Initialize gives it its two world points, and dies with the
// finger.

#include "platform/base/AnimationCurve.h"
#include "platform/runtime/Sequence.h"
#include "platform/runtime/SequenceComponent.h"
#include "platform/runtime/Task.h"
#include "platform/runtime/Tween.h"

namespace teller {

enum class AnimationType { Snapping = 0, Smooth = 1 };

class TutorialFinger : public SequenceComponent {
public:
    TELLER_COMPONENT(TutorialFinger)

    void Reflect(Fields& f) override;
    void Initialize(Vec3 startPosition, Vec3 targetPosition);

protected:
    void OnStart() override { AnimateAsync().Forget(); }
    void OnDestroy() override;

private:
    Task<> AnimateAsync();

    AnimationType animationType = AnimationType::Snapping;
    float timeToMove = 0;
    AnimationCurve moveCurve;
    Vec3 targetPosition{0};
    Vec3 startPosition{0};
    bool isInitialized = false;
    Tween tween;
    Sequence sequence;
};

}  // namespace teller

TELLER_ENUM(teller::AnimationType, "Snapping", "Smooth");
