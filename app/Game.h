#pragma once
// RunGame: the composition root. Everything the game needs is made here, once, and handed on.

#include "platform/app/Options.h"

namespace teller {

// Returns the process exit code.
int RunGame(const Options& options);

}  // namespace teller
