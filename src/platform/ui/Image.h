#pragma once
// Image: a coloured rectangle, optionally showing a sprite, optionally filled only in part.
//
// How to draw one: take its element's RectTransform: rect() in local units and LocalToScreen()
// to pixels (ScreenCorners() gives the four corners). Fill that rectangle with `color` (alpha is
// the opacity), multiplied by the sprite's texture over `sprite->uvRect` when a sprite is set.
// With cornerRadius > 0 round the corners by that many local units (rounded panels need no
// picture). With a fill method, show only fillFraction() of it, starting from fillOrigin:
//   Horizontal: 0 the left edge, 1 the right edge (FilledLocalRect() gives the part shown);
//   Vertical:   0 the bottom edge, 1 the top edge (FilledLocalRect() gives the part shown);
//   Radial360:  a pie about the centre from 0 the bottom, 1 the right, 2 the top, 3 the left,
//               clockwise or not by fillClockwise, over fillFraction() x 360 degrees.
// Draw in the order of ui/DrawOrder.h.

#include "platform/reflect/Asset.h"
#include "platform/reflect/Fields.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Rect.h"
#include "platform/ui/Sprite.h"

namespace teller {

class Image : public Graphic {
public:
    TELLER_COMPONENT(Image)
    // How the image shows only part of itself (a progress bar, a radial timer).
    enum class FillMethod { None, Horizontal, Vertical, Radial360 };

    Asset<Sprite> sprite;
    FillMethod fillMethod = FillMethod::None;
    float fillAmount = 1;  // 0..1; read through fillFraction()
    int fillOrigin = 0;
    bool fillClockwise = true;
    float cornerRadius = 0;  // local units

    void Reflect(Fields& f) override;
    void Draw(UiDrawContext& ui) const override;

    // fillAmount clamped to 0..1; 1 without a fill method.
    float fillFraction() const;
    // The part of the local rectangle shown by a horizontal or vertical fill; the whole rectangle
    // for the other methods.
    Rect FilledLocalRect() const;
};

}  // namespace teller

TELLER_ENUM(teller::Image::FillMethod, "None", "Horizontal", "Vertical", "Radial360");
