#pragma once
// Image: a coloured rectangle, optionally showing a sprite, optionally filled only in part.
//
// How to draw one: take its element's RectTransform: rect() in local units and LocalToScreen()
// to pixels (ScreenCorners() gives the four corners). Fill that rectangle with `color` (alpha is
// the opacity), multiplied by the sprite's texture over `sprite->uvRect` when a sprite is set.
// With cornerRadius > 0 round the corners by that many local units (rounded panels need no
// picture). With a fill method, show only the part given by fillFraction():
//   Horizontal: from the left edge, that fraction of the width (FilledLocalRect());
//   Vertical:   from the bottom edge, that fraction of the height (FilledLocalRect());
//   Radial:     a pie from the top centre, clockwise, over fillFraction() × 360 degrees.
// Draw in the order of ui/DrawOrder.h.

#include "platform/scene/Asset.h"
#include "platform/scene/Fields.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Rect.h"
#include "platform/ui/Sprite.h"

namespace teller {

enum class FillMethod { None, Horizontal, Vertical, Radial };

}  // namespace teller

TELLER_ENUM(teller::FillMethod, "None", "Horizontal", "Vertical", "Radial");

namespace teller {

class Image : public Graphic {
public:
    TELLER_COMPONENT(Image)
    Asset<Sprite> sprite;
    FillMethod fillMethod = FillMethod::None;
    float fillAmount = 1;    // 0..1; read through fillFraction()
    float cornerRadius = 0;  // local units

    void Reflect(Fields& f) override;

    // fillAmount clamped to 0..1; 1 without a fill method.
    float fillFraction() const;
    // The part of the local rectangle shown by a horizontal or vertical fill; the whole rectangle
    // for the other methods.
    Rect FilledLocalRect() const;
};

}  // namespace teller
