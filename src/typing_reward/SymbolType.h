#pragma once
// SymbolType: the row a typed symbol belongs to: the name on the card or the PIN digits.

#include "platform/reflect/Fields.h"

namespace teller {

enum class SymbolType : int { Letter = 0, Number = 1 };

}  // namespace teller

TELLER_ENUM(teller::SymbolType, "Letter", "Number");
