/*
 * Turns an image's fields into one ScreenRect and adds it to the interface list. Draw hands over
 * the whole rectangle with the fill values beside it; it does not use FilledLocalRect, which
 * computes the cut rectangle for other callers. Both take the amount from fillFraction, so a
 * fillAmount outside 0..1 reaches neither.
 */
#include "platform/ui/Image.h"

#include "platform/base/Math.h"
#include "platform/di/ComponentRegistry.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiDraw.h"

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
        // Filling from the right edge moves the corner by the part cut off, so this must run
        // before the width shrinks: 200 wide at 0.25 moves min.x by 150 and leaves 50.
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

namespace {

FillMethod ToFill(Image::FillMethod method) {
    switch (method) {
        case Image::FillMethod::Horizontal:
            return FillMethod::Horizontal;
        case Image::FillMethod::Vertical:
            return FillMethod::Vertical;
        case Image::FillMethod::Radial360:
            return FillMethod::Radial360;
        case Image::FillMethod::None:
            break;
    }
    return FillMethod::None;
}

}  // namespace

void Image::Draw(UiDrawContext& ui) const {
    // Dereferenced without a check, because DrawInterface skips a graphic that has no
    // RectTransform.
    const RectTransform& rt = *rectTransform();
    const Rect r = rt.rect();
    ScreenRect s;
    s.size = r.size;
    s.toScreen = UiDrawContext::Placement(rt, r.min);
    s.color = color;
    s.cornerRadius = cornerRadius;
    if (const Sprite* picture = sprite.Get(); picture && !picture->texture.empty()) {
        s.texture = ui.TextureAt(picture->texture);
        s.uvMin = {picture->uvRect.x, picture->uvRect.y};
        // uvRect holds a corner and a size, so the far corner is their sum.
        s.uvMax = s.uvMin + Vec2(picture->uvRect.z, picture->uvRect.w);
    }
    s.fill = ToFill(fillMethod);
    s.fillAmount = fillFraction();
    s.fillOrigin = fillOrigin;
    s.fillClockwise = fillClockwise;
    ui.out.AddRect(s);
}

}  // namespace teller
