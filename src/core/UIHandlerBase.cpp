/*
 * Drives a panel's showing and hiding by scaling its elements, and joins these to the wait for a
 * button. The waits for input shrink the panel before they return, so a caller that gets its
 * button back finds the panel already switched off. The scale tweens run on their own, and a delay
 * of the same length stands in for waiting on them.
 */
#include "core/UIHandlerBase.h"

#include "core/AsyncUtils.h"
#include "platform/reflect/FieldErrors.h"
#include "platform/runtime/Awaiters.h"
#include "platform/runtime/Engine.h"
#include "platform/runtime/TweenSystem.h"

namespace teller {

void UIHandlerBase::Reflect(Fields& f) {
    f("isUIEnabled", isUIEnabled);
    f("elements", elements);
    f("animationDuration", animationDuration);
}

Task<> UIHandlerBase::EmergeWithScale() {
    // The elements are shrunk before the object is switched on, so the panel never shows at full
    // size before it grows. Empty entries in the list are skipped.
    for (const auto& e : elements)
        if (e)
            e->transform().SetLocalScale(minScale);
    gameObject().SetActive(true);
    auto& tweens = engine().RequireSystem<TweenSystem>();
    for (const auto& e : elements)
        if (e)
            tweens.Scale(e->transform(), Vec3(1), animationDuration);
    co_await Delay(animationDuration);
    // Set only after the growth has ended, so the flag stays false while the panel is still
    // scaling up.
    isUIEnabled = true;
}

Task<> UIHandlerBase::DisappearWithScale() {
    auto& tweens = engine().RequireSystem<TweenSystem>();
    for (const auto& e : elements)
        if (e)
            tweens.Scale(e->transform(), minScale, animationDuration);
    // Switching the object off before the delay has passed would cut the shrinking short.
    co_await Delay(animationDuration);
    gameObject().SetActive(false);
    isUIEnabled = false;
}

Task<Ref<Button>> UIHandlerBase::WaitForInput(std::vector<Ref<Button>> buttons) {
    const CancellationToken token = DestroyToken();
    const Ref<Button> clicked =
        co_await AsyncUtils::WaitForButtonPressedAsync(engine(), token, std::move(buttons));
    co_await DisappearWithScale();
    co_return clicked;
}

Task<Ref<TransitionButton>> UIHandlerBase::WaitForTransitionInput(
    std::vector<Ref<TransitionButton>> buttons) {
    const CancellationToken token = DestroyToken();
    const Ref<TransitionButton> clicked = co_await AsyncUtils::WaitForTransitionButtonPressedAsync(
        engine(), token, std::move(buttons));
    co_await DisappearWithScale();
    co_return clicked;
}

void UIHandlerBase::EmergeOn(Event<>& shownOn) {
    // One subscription is held, so a second call replaces the event that shows the panel.
    shownOn_ = shownOn.Add([this] { Emerge().Forget(); });
}

Task<bool> UIHandlerBase::EmergeUntilPressed(Ref<Button> button) {
    co_await EmergeWithScale();
    std::vector<Ref<Button>> buttons{button};
    const Ref<Button> pressed = co_await WaitForInput(buttons);
    co_return pressed == button;
}

Task<bool> UIHandlerBase::EmergeUntilPressed(Ref<TransitionButton> button) {
    co_await EmergeWithScale();
    std::vector<Ref<TransitionButton>> buttons{button};
    const Ref<TransitionButton> pressed = co_await WaitForTransitionInput(buttons);
    co_return pressed == button;
}

void UIHandlerBase::Validate(FieldErrors& errors) const {
    // Zero is allowed.
    errors.RequireAtLeast("animationDuration", animationDuration, 0);
}

}  // namespace teller
