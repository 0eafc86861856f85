/*
 * Fades a sprite towards `fadeTo_` in an endless loop while the component is enabled; OnDisable
 * has to kill the tween, or each new OnEnable would add another on the same sprite.
 */
#include "crafting/DotLineAnimation.h"

#include "platform/di/ComponentRegistry.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/runtime/Engine.h"
#include "platform/runtime/TweenSystem.h"

namespace teller {

TELLER_REGISTER_COMPONENT(DotLineAnimation);

void DotLineAnimation::Reflect(Fields& f) {
    f("render", render);
    f("timeToFade", timeToFade);
    f("fadeCurve", fadeCurve);
    f("fadeTo", fadeTo_);
}

void DotLineAnimation::OnEnable() {
    if (!render)
        return;
    tween = engine().RequireSystem<TweenSystem>().Fade(*render, fadeTo_, timeToFade);
    tween.SetEase(fadeCurve).SetLoops(-1);
}

void DotLineAnimation::OnDisable() {
    tween.Kill();
}

}  // namespace teller
