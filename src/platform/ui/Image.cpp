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
    f("cornerRadius", cornerRadius);
}

float Image::fillFraction() const {
    return fillMethod == FillMethod::None ? 1.0f : math::Clamp01(fillAmount);
}

Rect Image::FilledLocalRect() const {
    const RectTransform* rt = rectTransform();
    Rect r = rt ? rt->rect() : Rect{};
    if (fillMethod == FillMethod::Horizontal)
        r.size.x *= fillFraction();
    if (fillMethod == FillMethod::Vertical)
        r.size.y *= fillFraction();
    return r;
}

}  // namespace teller
