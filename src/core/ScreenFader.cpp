/*
 * Fades an image to full or zero opacity with a tween and records the finished state in two flags.
 * Each fade clears the opposite flag before it starts and sets its own after its tween has been
 * awaited, so code that polls a flag sees it only at the end.
 */
#include "core/ScreenFader.h"

#include "platform/di/ComponentRegistry.h"
#include "platform/reflect/FieldErrors.h"
#include "platform/runtime/Engine.h"
#include "platform/runtime/TweenSystem.h"

namespace teller {

TELLER_REGISTER_COMPONENT(ScreenFader);

void ScreenFader::Reflect(Fields& f) {
    f("imageToFade", imageToFade);
    f("fadeDuration", fadeDuration);
    f("isFullyFadedIn", isFullyFadedIn);
    f("isFullyFadedOut", isFullyFadedOut);
}

Task<> ScreenFader::FadeInAsync() {
    // A finished fade out leaves the object switched off, so it must be active again before the
    // image can be seen.
    gameObject().SetActive(true);
    isFullyFadedOut = false;
    co_await engine()
        .RequireSystem<TweenSystem>()
        .Fade(*imageToFade, 1, fadeDuration)
        .Await(DestroyToken());
    isFullyFadedIn = true;
}

Task<> ScreenFader::FadeOutAsync() {
    isFullyFadedIn = false;
    co_await engine()
        .RequireSystem<TweenSystem>()
        .Fade(*imageToFade, 0, fadeDuration)
        .Await(DestroyToken());
    // Switched off only after the tween; doing it earlier would make the cover vanish at once
    // instead of fading.
    gameObject().SetActive(false);
    isFullyFadedOut = true;
}

void ScreenFader::Validate(FieldErrors& errors) const {
    // Callers wait for the flag a finished fade sets.
    errors.RequireAbove("fadeDuration", fadeDuration, 0);
}

}  // namespace teller
