#pragma once
// Text: a label.
//
// How to draw one: lay `text` (UTF-8; '\n' breaks lines) out in the element's local rectangle
// (RectTransform::rect(), mapped to pixels by LocalToScreen()) with glyphs `fontSize` local units
// tall, in `font` (empty: the default sans face; `bold` picks its bold variant), aligned in the
// rectangle by `alignment`, wrapping at the rectangle's width when `wrap` is set, in `color`.
// Labels are not raycast targets unless set so: a label on a button lets presses reach it anyway,
// and one over the scene does not block it.

#include <string>

#include "platform/reflect/Fields.h"
#include "platform/ui/Graphic.h"

namespace teller {

enum class TextAlignment {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

}  // namespace teller

TELLER_ENUM(teller::TextAlignment, "UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft",
            "MiddleCenter", "MiddleRight", "LowerLeft", "LowerCenter", "LowerRight");

namespace teller {

class Text : public Graphic {
public:
    TELLER_COMPONENT(Text)
    std::string text;
    float fontSize = 48;
    TextAlignment alignment = TextAlignment::MiddleCenter;
    bool bold = false;
    bool wrap = true;
    std::string font;  // font asset path; empty for the default face

    Text() { raycastTarget = false; }
    void Reflect(Fields& f) override;
    void Draw(UiDrawContext& ui) const override;

    // -1, 0 or 1: left, centre or right; bottom, middle or top.
    int horizontalAlignment() const { return static_cast<int>(alignment) % 3 - 1; }
    int verticalAlignment() const { return 1 - static_cast<int>(alignment) / 3; }
};

}  // namespace teller
