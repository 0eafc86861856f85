/*
 * Walks the scene's graphics in draw order and adds a rectangle or a text block to the draw list
 * for those that show. DrawInterface filters, then picks DrawImage or DrawText by component type.
 * Both express the element in units measured from its rectangle's minimum corner and let Placement
 * carry them to the screen. No state is kept between calls, so the list depends on the scene and
 * assets as they are now.
 */
#include "platform/render/InterfaceDrawing.h"

#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/ui/DrawOrder.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"

namespace teller {

namespace {

// The element's local units to screen pixels, as a 2D placement of its rectangle's corner.
glm::mat3 Placement(const RectTransform& rect, Vec2 localMin) {
    // Only the x and y axes and the translation of the 4x4 matter on screen. The last column moves
    // the origin to the corner: with translation (100, 50), axes (2, 0) and (0, 2) and localMin
    // (-10, -5) it becomes (80, 40).
    const Mat4 l = rect.LocalToScreen();
    glm::mat3 m(1);
    m[0] = glm::vec3(l[0].x, l[0].y, 0);
    m[1] = glm::vec3(l[1].x, l[1].y, 0);
    m[2] = glm::vec3(Vec2(l[3].x, l[3].y) + Vec2(l[0].x, l[0].y) * localMin.x +
                         Vec2(l[1].x, l[1].y) * localMin.y,
                     1);
    return m;
}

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

void DrawImage(const Image& image, const RectTransform& rt, const InterfaceAssets& assets,
               ScreenDrawList& out) {
    const Rect r = rt.rect();
    ScreenRect s;
    s.size = r.size;
    s.toScreen = Placement(rt, r.min);
    s.color = image.color;
    s.cornerRadius = image.cornerRadius;
    // Without a sprite or texture path the rectangle keeps its default texture and UVs. uvRect
    // holds a corner and a size, so (0.25, 0.5, 0.25, 0.5) ends at uvMax (0.5, 1).
    if (const Sprite* sprite = image.sprite.Get(); sprite && !sprite->texture.empty()) {
        s.texture = assets.texture ? assets.texture(sprite->texture) : nullptr;
        s.uvMin = {sprite->uvRect.x, sprite->uvRect.y};
        s.uvMax = s.uvMin + Vec2(sprite->uvRect.z, sprite->uvRect.w);
    }
    s.fill = ToFill(image.fillMethod);
    s.fillAmount = image.fillFraction();
    s.fillOrigin = image.fillOrigin;
    s.fillClockwise = image.fillClockwise;
    out.AddRect(s);
}

void DrawText(const Text& text, const RectTransform& rt, const InterfaceAssets& assets,
              ScreenDrawList& out) {
    // Calling an empty std::function would throw, so without a font source labels are skipped.
    if (text.text.empty() || !assets.font)
        return;
    const Rect r = rt.rect();
    TextStyle style;
    style.size = text.fontSize;
    style.align = text.horizontalAlignment() < 0   ? TextAlign::Left
                  : text.horizontalAlignment() > 0 ? TextAlign::Right
                                                   : TextAlign::Center;
    style.verticalAlign = text.verticalAlignment() > 0   ? TextVerticalAlign::Top
                          : text.verticalAlignment() < 0 ? TextVerticalAlign::Bottom
                                                         : TextVerticalAlign::Middle;
    style.wrapWidth = text.wrap ? r.size.x : 0;
    out.AddText(assets.font(text.font, text.bold), text.text, style, r.size, Placement(rt, r.min),
                text.color);
}

}  // namespace

void DrawInterface(const Scene& scene, const InterfaceAssets& assets, ScreenDrawList& out) {
    for (const Graphic* graphic : GraphicsInDrawOrder(scene)) {
        if (graphic->color.a <= 0)
            continue;
        const RectTransform* rt = graphic->rectTransform();
        if (!rt)
            continue;
        const Vec2 scale = rt->scaleOnScreen();
        // The absolute value keeps mirrored elements, whose scale is negative.
        if (std::abs(scale.x) < UiSystem::kMinScale || std::abs(scale.y) < UiSystem::kMinScale)
            continue;
        if (const auto* image = ComponentCast<Image>(graphic))
            DrawImage(*image, *rt, assets, out);
        else if (const auto* text = ComponentCast<Text>(graphic))
            DrawText(*text, *rt, assets, out);
    }
}

}  // namespace teller
