/*
 * Registers the typing stage, both keyboards and the text typer with the container, each bound
 * from the scene, so their components have to be in that scene.
 */
#include "typing_reward/TypingStageInstaller.h"

#include "platform/di/Container.h"
#include "typing_reward/KeyboardPanels.h"
#include "typing_reward/TextTyper.h"
#include "typing_reward/TypingStage.h"

namespace teller {

TELLER_REGISTER_INSTALLER(TypingStageInstaller);

void TypingStageInstaller::InstallBindings(di::Container& c) {
    BindTypingStage(c);
    BindLetterKeyboard(c);
    BindTextTyper(c);
    BindNumberKeyboard(c);
}

void TypingStageInstaller::BindTypingStage(di::Container& c) {
    c.BindFromScene<TypingStage>();
    // A binding of its own for the interface, beside the concrete class, for code that knows the
    // stage only by its contract.
    c.BindFromScene<TypingStageContract>();
}

void TypingStageInstaller::BindLetterKeyboard(di::Container& c) {
    c.BindFromScene<LetterKeyboardUI>();
}
void TypingStageInstaller::BindTextTyper(di::Container& c) {
    c.BindFromScene<TextTyper>();
}
void TypingStageInstaller::BindNumberKeyboard(di::Container& c) {
    c.BindFromScene<NumberKeyboardUI>();
}

}  // namespace teller
