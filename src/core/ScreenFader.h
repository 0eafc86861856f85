#pragma once
// ScreenFader: a full-screen image whose opacity covers the view (fade in) and reveals it again
// (fade out). isFullyFadedIn / isFullyFadedOut tell when a fade has finished; a revealed fader's
// object is switched off so that it draws nothing and lies over nothing.

#include "platform/runtime/Task.h"
#include "platform/scene/Component.h"
#include "platform/ui/Image.h"

namespace teller {

class ScreenFader : public Component {
public:
    TELLER_COMPONENT(ScreenFader)
    void Reflect(Fields& f) override;
    void Validate(FieldErrors& errors) const override;

    void FadeIn() { FadeInAsync().Forget(); }
    void FadeOut() { FadeOutAsync().Forget(); }
    Task<> FadeInAsync();
    Task<> FadeOutAsync();

    bool isFullyFadedIn = false;
    bool isFullyFadedOut = false;

private:
    Ref<Image> imageToFade;
    float fadeDuration = 0;
};

}  // namespace teller
