#include "platform/ui/Image.h"

#include "platform/base/Math.h"
#include "platform/di/ComponentRegistry.h"
#include "platform/ui/RectTransform.h"

namespace teller {

TELLER_REGISTER_COMPONENT(Image);

void Image::Reflect(Fields& f) {
    Graphic::Reflect(f);
    f("sprite", sprite);
    f("fillMethod", fillMethod);
    f("fillAmount", fillAmount);
    f("fillOrigin", fillOrigin);
    f("fillClockwise", fillClockwise);
    f("cornerRadius", cornerRadius);
}

float Image::fillFraction() const {
    return fillMethod == FillMethod::None ? 1.0f : math::Clamp01(fillAmount);
}

Rect Image::FilledLocalRect() const {
    const RectTransform* rt = rectTransform();
    Rect r = rt ? rt->rect() : Rect{};
    const float f = fillFraction();
    if (fillMethod == FillMethod::Horizontal) {
        if (fillOrigin == 1)
            r.min.x += r.size.x * (1 - f);
        r.size.x *= f;
    }
    if (fillMethod == FillMethod::Vertical) {
        if (fillOrigin == 1)
            r.min.y += r.size.y * (1 - f);
        r.size.y *= f;
    }
    return r;
}

}  // namespace teller
