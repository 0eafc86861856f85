#pragma once
// UIHandlerBase: the base of every panel. A panel grows in (its elements scale up from almost
// nothing), shrinks out (and is switched off), and waits for one of its buttons, after which it
// shrinks out before telling which button it was. Emerge is each panel's own showing sequence,
// started without waiting.
//
// Most panels are shown by one event and close on one button:
//
//     void CompleteGrindingUI::Construct(GrindingStage& stage) {
//     EmergeOn(stage.StartGrindingEvent); } Task<> CompleteGrindingUI::Emerge() {
//         const bool pressed = co_await EmergeUntilPressed(nextStageButton);
//         if (pressed) ...the stage's next step...
//     }

#include <vector>

#include "platform/base/Event.h"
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

    // Starts Emerge without waiting on every raise of `shownOn`, for as long as this panel lives.
    void EmergeOn(Event<>& shownOn);
    // Grows in, waits for the one button, shrinks out; true when it was that button.
    Task<bool> EmergeUntilPressed(Ref<Button> button);
    Task<bool> EmergeUntilPressed(Ref<TransitionButton> button);

    std::vector<Ref<RectTransform>> elements;
    float animationDuration = 0;

private:
    Vec3 minScale{0.001f, 0.001f, 0.001f};
    Subscription shownOn_;
};

}  // namespace teller
