/*
 * Turns a label's fields into a text style and adds it to the interface list with its font, box
 * size, placement and colour. An empty label returns before a font is asked for.
 */
#include "platform/ui/Text.h"

#include "platform/di/ComponentRegistry.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiDraw.h"

namespace teller {

TELLER_REGISTER_COMPONENT(Text);

void Text::Reflect(Fields& f) {
    Graphic::Reflect(f);
    f("text", text);
    f("fontSize", fontSize);
    f("alignment", alignment);
    f("bold", bold);
    f("wrap", wrap);
    f("font", font);
}

void Text::Draw(UiDrawContext& ui) const {
    if (text.empty())
        return;
    const RectTransform& rt = *rectTransform();
    const Rect r = rt.rect();
    TextStyle style;
    style.size = fontSize;
    // The sign comes from the enum's order, three to a row from the top: UpperRight is 2, so 2 % 3
    // - 1 = 1 is right and 1 - 2 / 3 = 1 is top.
    style.align = horizontalAlignment() < 0   ? TextAlign::Left
                  : horizontalAlignment() > 0 ? TextAlign::Right
                                              : TextAlign::Center;
    style.verticalAlign = verticalAlignment() > 0   ? TextVerticalAlign::Top
                          : verticalAlignment() < 0 ? TextVerticalAlign::Bottom
                                                    : TextVerticalAlign::Middle;
    style.wrapWidth = wrap ? r.size.x : 0;
    ui.out.AddText(ui.FontAt(font, bold), text, style, r.size, UiDrawContext::Placement(rt, r.min),
                   color);
}

}  // namespace teller
