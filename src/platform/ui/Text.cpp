#include "platform/ui/Text.h"

#include "platform/di/ComponentRegistry.h"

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

}  // namespace teller
