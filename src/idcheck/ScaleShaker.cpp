#include "idcheck/ScaleShaker.h"

#include "platform/di/ComponentRegistry.h"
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
    for (const auto& element : objectsToShake)
        if (element)
            tweens.Scale(element->transform(), Vec3(targetScale), shakeDuration)
                .SetEase(shakeCurve)
                .SetLoops(-1);
}

}  // namespace teller
