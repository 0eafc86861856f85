/*
 * Shows and hides the two on-screen keyboards. The letter keyboard is tied to the stage's start
 * event, while the number keyboard is run by whoever awaits AwaitableEmerge and receives the
 * result of the pin check.
 */
#include "typing_reward/KeyboardPanels.h"

#include <vector>

#include "platform/di/ComponentRegistry.h"
#include "platform/runtime/Awaiters.h"
#include "typing_reward/PinStageUI.h"
#include "typing_reward/TextTyper.h"
#include "typing_reward/TypingStage.h"

namespace teller {

TELLER_REGISTER_COMPONENT(LetterKeyboardUI);
TELLER_REGISTER_COMPONENT(NumberKeyboardUI);

void LetterKeyboardUI::Construct(TypingStage& stage) {
    typingStage = &stage;
    EmergeOn(typingStage->StartTypingStageEvent);
}

Task<> LetterKeyboardUI::Emerge() {
    co_await EmergeWithScale();
}

Task<> LetterKeyboardUI::Dissapear() {
    co_await DisappearWithScale();
}

void NumberKeyboardUI::Construct(TextTyper& typer, PinStageUI& pin) {
    textTyper = &typer;
    pinUI = &pin;
}

void NumberKeyboardUI::Reflect(Fields& f) {
    UIHandlerBase::Reflect(f);
    f("enterButton", enterButton);
}

Task<> NumberKeyboardUI::Emerge() {
    // This only lets a frame pass; the number keyboard is scaled in by AwaitableEmerge.
    co_await NextFrame();
}

Task<bool> NumberKeyboardUI::AwaitableEmerge() {
    // Not awaited, so the pin display appears together with the keyboard.
    pinUI->Emerge().Forget();
    co_await EmergeWithScale();
    std::vector<Ref<Button>> buttons{enterButton};
    co_await WaitForInput(buttons);
    pinUI->Disappear().Forget();
    co_await DisappearWithScale();
    // The pin is read only after the keyboard has gone, so the caller resumes with it out of view.
    co_return textTyper->CheckPin();
}

}  // namespace teller
