/*
 * Starts an endless scale tween on each assigned element, so a single call to ShakeScale keeps
 * them pulsing.
 */
#include "idcheck/ScaleShaker.h"

#include "platform/di/ComponentRegistry.h"
#include "platform/reflect/FieldErrors.h"
#include "platform/runtime/Engine.h"
#include "platform/runtime/TweenSystem.h"

namespace teller {

TELLER_REGISTER_COMPONENT(ScaleShaker);

void ScaleShaker::Reflect(Fields& f) {
    f("objectsToShake", objectsToShake);
    f("shakeDuration", shakeDuration);
    f("targetScale", targetScale);
    f("shakeCurve", shakeCurve);
}

void ScaleShaker::ShakeScale() {
    auto& tweens = engine().RequireSystem<TweenSystem>();
    // Empty slots in the list are skipped. The target is the same on all three axes: with
    // targetScale 1.1, an element at scale 1 pulses toward 1.1, and the -1 repeats the cycle
    // without end.
    for (const auto& element : objectsToShake)
        if (element)
            tweens.Scale(element->transform(), Vec3(targetScale), shakeDuration)
                .SetEase(shakeCurve)
                .SetLoops(-1);
}

void ScaleShaker::Validate(FieldErrors& errors) const {
    errors.RequireAbove("shakeDuration", shakeDuration, 0);
    // The shake loops towards it: at 0 the shaken elements vanish.
    errors.RequireAbove("targetScale", targetScale, 0);
}

}  // namespace teller
