#pragma once
// DotLineAnimation: makes a dotted guide line blink. Each time the line is switched on it fades
// from its current opacity down to `fadeTo` over `timeToFade`, again and again; switched off, the
// blink freezes where it stands. A `fadeTo` above 0 keeps an outline in sight all through the
// blink.

#include "platform/base/AnimationCurve.h"
#include "platform/runtime/Tween.h"
#include "platform/scene/Component.h"

namespace teller {

class SpriteRenderer;

class DotLineAnimation : public Component {
public:
    TELLER_COMPONENT(DotLineAnimation)
    void Reflect(Fields& f) override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    Ref<SpriteRenderer> render;
    float timeToFade = 0;
    AnimationCurve fadeCurve;
    float fadeTo_ = 0;
    Tween tween;
};

}  // namespace teller
