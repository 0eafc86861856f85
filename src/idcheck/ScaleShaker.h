#pragma once
// ScaleShaker: makes elements pulse without end — each cycle scales them toward targetScale and
// back as shakeCurve says, starting again from the scale they had.

#include <vector>

#include "platform/base/AnimationCurve.h"
#include "platform/scene/Component.h"
#include "platform/ui/RectTransform.h"

namespace teller {

class ScaleShaker : public Component {
public:
    TELLER_COMPONENT(ScaleShaker)
    void Reflect(Fields& f) override;
    void Validate(FieldErrors& errors) const override;
    void ShakeScale();

private:
    std::vector<Ref<RectTransform>> objectsToShake;
    float shakeDuration = 0;
    float targetScale = 1;
    AnimationCurve shakeCurve;
};

}  // namespace teller
