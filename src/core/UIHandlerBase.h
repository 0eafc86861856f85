#pragma once
// UIHandlerBase: the base of every panel. A panel grows in (its elements scale up from almost
// nothing), shrinks out (and is switched off), and waits for one of its buttons, after which it
// shrinks out before telling which button it was. Emerge is each panel's own showing sequence,
// started without waiting.

#include <vector>

#include "platform/runtime/SequenceComponent.h"
#include "platform/runtime/Task.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/TransitionButton.h"

namespace teller {

class UIHandlerBase : public SequenceComponent {
public:
    void Reflect(Fields& f) override;
    void Validate(FieldErrors& errors) const override;

    virtual Task<> Emerge() = 0;

    bool isUIEnabled = false;

protected:
    Task<> EmergeWithScale();
    Task<> DisappearWithScale();
    Task<Ref<Button>> WaitForInput(std::vector<Ref<Button>> buttons);
    Task<Ref<TransitionButton>> WaitForTransitionInput(std::vector<Ref<TransitionButton>> buttons);

    std::vector<Ref<RectTransform>> elements;
    float animationDuration = 0;

private:
    Vec3 minScale{0.001f, 0.001f, 0.001f};
};

}  // namespace teller
