/*
 * Edits a text field in place, adding strings at its end and taking whole characters off it, and
 * moves a dragged object to follow the pointer. With no text field assigned, both edits do
 * nothing.
 */
#include "typing_reward/KeyboardScript.h"

#include "platform/di/ComponentRegistry.h"
#include "platform/scene/Transform.h"

namespace teller {

TELLER_REGISTER_COMPONENT(KeyboardScript);
TELLER_REGISTER_COMPONENT(KeyboardDragHandler);

void KeyboardScript::Reflect(Fields& f) {
    f("TextField", TextField);
    f("upper", upper);
}

void KeyboardScript::alphabetFunction(const std::string& alphabet) {
    if (TextField)
        TextField->text += alphabet;
}

void KeyboardScript::BackSpace() {
    if (!TextField || TextField->text.empty())
        return;
    // Drop the last character whole, not just its last UTF-8 byte.
    std::string& text = TextField->text;
    // In "aé" the bytes are 61 C3 A9: end starts at A9, a continuation byte, steps back to C3 and
    // stops, so erasing from there leaves "a".
    std::size_t end = text.size() - 1;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    text.erase(end);
}

void KeyboardDragHandler::OnUiPointerMove(const UiPointer& p) {
    transform().SetPosition(Vec3(p.position.x, p.position.y, 0));
}

}  // namespace teller
