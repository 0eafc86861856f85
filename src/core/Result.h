#pragma once
// Result: the grade of one card.

#include "platform/reflect/Fields.h"

namespace teller {

enum class Result : int { Bad = 0, Medium = 1, Good = 2, NoResult = 3 };

}  // namespace teller

TELLER_ENUM(teller::Result, "Bad", "Medium", "Good", "NoResult");
