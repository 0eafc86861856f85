#pragma once
// AsyncUtils: waiting for the first click among a set of buttons.
//
// The wait tests at the call and then once per update phase; the last click handled before a
// test wins. It ends with OperationCanceled when the token is cancelled, and fails with "There is
// no button to listen" when none of the buttons is left. Its click handlers are removed from the
// buttons that remain however it ends.

#include <vector>

#include "platform/runtime/Task.h"
#include "platform/ui/Button.h"
#include "platform/ui/TransitionButton.h"

namespace teller {

class Engine;

struct AsyncUtils {
    static Task<Ref<Button>> WaitForButtonPressedAsync(Engine& engine, CancellationToken token,
                                                       std::vector<Ref<Button>> buttons);
    static Task<Ref<TransitionButton>> WaitForTransitionButtonPressedAsync(
        Engine& engine, CancellationToken token, std::vector<Ref<TransitionButton>> buttons);
};

}  // namespace teller
