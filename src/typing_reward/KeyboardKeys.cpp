/*
 * Turns clicks on the on-screen keys into calls on the text typer or the typing stage. KeyboardKey
 * finds the button and handles the click, and each concrete key supplies OnPressed. Construct
 * stores the target, which OnPressed uses unchecked, so injection has to come before the first
 * click.
 */
#include "typing_reward/KeyboardKeys.h"

#include "platform/di/ComponentRegistry.h"
#include "typing_reward/EmergingSymbol.h"
#include "typing_reward/TextTyper.h"
#include "typing_reward/TypingStage.h"

namespace teller {

TELLER_REGISTER_COMPONENT(KeyboardSymbolButton);
TELLER_REGISTER_COMPONENT(KeyboardBackspaceButton);
TELLER_REGISTER_COMPONENT(NumbersBackspaceButton);
TELLER_REGISTER_COMPONENT(KeyboardEnterButton);
TELLER_REGISTER_COMPONENT(KeyboardNumberButton);

void KeyboardKey::Reflect(Fields& f) {
    f("clickFeedback", clickFeedback_);
}

void KeyboardKey::OnCreate() {
    // The button must sit on the key's own object; without one the key stays silent.
    button = Ref<Button>(gameObject().GetComponent<Button>());
    if (button)
        onClick_ = button->onClick.Add([this] {
            // The feedback is optional and starts before the key's action.
            if (clickFeedback_)
                clickFeedback_->Play();
            OnPressed();
        });
}

void KeyboardSymbolButton::Construct(TextTyper& textTyper) {
    typer = &textTyper;
}

void KeyboardSymbolButton::Reflect(Fields& f) {
    // The base call keeps clickFeedback among the authored fields, since this override replaces
    // the base version.
    KeyboardKey::Reflect(f);
    f("correspondingLetterTemplate", correspondingLetterTemplate);
}

void KeyboardSymbolButton::OnPressed() {
    // A key with no template assigned still plays its click but types nothing.
    if (correspondingLetterTemplate)
        typer->TypeSymbol(*correspondingLetterTemplate);
}

void KeyboardBackspaceButton::Construct(TextTyper& textTyper) {
    typer = &textTyper;
}

void KeyboardBackspaceButton::Reflect(Fields& f) {
    KeyboardKey::Reflect(f);
    f("type", type);
}

void KeyboardBackspaceButton::OnPressed() {
    // The authored type tells the typer which kind of symbol to remove.
    typer->Backspace(type);
}

void NumbersBackspaceButton::Construct(TextTyper& textTyper) {
    typer = &textTyper;
}

void NumbersBackspaceButton::OnPressed() {
    typer->OnBackspacePressedNumbers();
}

// The typer is accepted but not kept, as this key talks only to the stage.
void KeyboardEnterButton::Construct(TextTyper&, TypingStage& stage) {
    typingStage = &stage;
}

void KeyboardEnterButton::OnPressed() {
    // Finishing is a task that is let go, so the click handler returns without waiting for the
    // stage to end.
    typingStage->FinishTypingStage().Forget();
}

void KeyboardNumberButton::Construct(TextTyper& textTyper) {
    typer = &textTyper;
}

void KeyboardNumberButton::Reflect(Fields& f) {
    KeyboardKey::Reflect(f);
    f("correspondingNumberTemplate", correspondingNumberTemplate);
}

}  // namespace teller
