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
    std::vector<HandlerId> handlers(buttons.size(), 0);
    for (std::size_t i = 0; i < buttons.size(); ++i)
        if (Button* b = buttons[i].Get())
            handlers[i] = b->onClick.Add([&clicked, ref = buttons[i]] { clicked = ref; });

    auto removeHandlers = [&] {
        for (std::size_t i = 0; i < buttons.size(); ++i)
            if (Button* b = buttons[i].Get(); b && handlers[i])
                b->onClick.Remove(handlers[i]);
    };
    try {
        while (true) {
            if (clicked)
                break;
            token.ThrowIfCancelled();
            if (!AnyLive(buttons))
                throw std::runtime_error("There is no button to listen");
            co_await NextFrame(engine.scheduler(), token);
        }
    } catch (...) {
        removeHandlers();
        throw;
    }
    removeHandlers();
    co_return clicked;
}

Task<Ref<TransitionButton>> AsyncUtils::WaitForTransitionButtonPressedAsync(
    Engine& engine, CancellationToken token, std::vector<Ref<TransitionButton>> buttons) {
    std::vector<Ref<Button>> plain(buttons.begin(), buttons.end());
    const Ref<Button> clicked = co_await WaitForButtonPressedAsync(engine, token, std::move(plain));
    co_return RefCast<TransitionButton>(clicked);
}

}  // namespace teller
