/*
 * Looks a character up by scanning the authored entries in order, so the first of two entries with
 * the same character wins.
 */
#include "typing_reward/Letters.h"

#include "platform/di/ComponentRegistry.h"

namespace teller {

TELLER_REGISTER_COMPONENT(Letters);
TELLER_REGISTER_COMPONENT(LetterMaterialsMap);

EmergingSymbol* Letters::Find(char16_t character) const {
    for (const Entry& e : LettersMap)
        if (e.character == character)
            return e.symbol.Get();
    return nullptr;
}

}  // namespace teller
