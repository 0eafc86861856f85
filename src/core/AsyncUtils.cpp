/*
 * Turns button click events into an awaitable result. Handlers write the clicked button into a
 * local of the coroutine, which a loop tests once per frame; the transition button variant
 * converts its list, awaits the same loop and casts the answer back.
 */
#include "core/AsyncUtils.h"

#include <stdexcept>

#include "platform/runtime/Awaiters.h"
#include "platform/runtime/Engine.h"

namespace teller {

namespace {

bool AnyLive(const std::vector<Ref<Button>>& buttons) {
    for (const auto& b : buttons)
        if (b)
            return true;
    return false;
}

}  // namespace

Task<Ref<Button>> AsyncUtils::WaitForButtonPressedAsync(Engine& engine, CancellationToken token,
                                                        std::vector<Ref<Button>> buttons) {
    Ref<Button> clicked;
    {
        // The handlers end with this block, by a click or by a failure alike.
        std::vector<Subscription> handlers;
        handlers.reserve(buttons.size());
        for (const Ref<Button>& ref : buttons)
            if (Button* b = ref.Get())
                handlers.push_back(b->onClick.Add([&clicked, ref] { clicked = ref; }));
        // A click is tested before cancellation, so one already recorded is still returned.
        // Cancellation comes before the check for live buttons, so a cancelled wait whose buttons
        // are gone ends as cancelled, not as an error.
        while (!clicked) {
            token.ThrowIfCancelled();
            if (!AnyLive(buttons))
                throw std::runtime_error("There is no button to listen");
            co_await NextFrame(engine.scheduler(), token);
        }
    }
    co_return clicked;
}

Task<Ref<TransitionButton>> AsyncUtils::WaitForTransitionButtonPressedAsync(
    Engine& engine, CancellationToken token, std::vector<Ref<TransitionButton>> buttons) {
    std::vector<Ref<Button>> plain(buttons.begin(), buttons.end());
    const Ref<Button> clicked = co_await WaitForButtonPressedAsync(engine, token, std::move(plain));
    co_return RefCast<TransitionButton>(clicked);
}

}  // namespace teller
