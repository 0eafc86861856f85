/*
 * Runs one typing stage from the card's arrival to the clearing up afterwards. Starting stores the
 * card and the optional ID card, waits for each to fly in turn, then raises StartTypingStageEvent;
 * finishing scores the typed name and passes the card on through FinishTypingStageEvent. Cleaning
 * destroys the card and resets the typer, so it belongs after the card's last use.
 */
#include "typing_reward/TypingStage.h"

#include <stdexcept>

#include "core/StageSwitcher.h"
#include "idcheck/IDCard.h"
#include "platform/di/ComponentRegistry.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "typing_reward/KeyboardPanels.h"
#include "typing_reward/TextTyper.h"

namespace teller {

TELLER_REGISTER_COMPONENT(TypingStage);

void TypingStage::Construct(LetterKeyboardUI& keyboard, NumberKeyboardUI& numbers,
                            TextTyper& textTyper, StageSwitcher& switcher) {
    stageSwitcher = &switcher;
    letterKeyboard = &keyboard;
    numberKeyboard = &numbers;
    typer = &textTyper;
}

void TypingStage::Reflect(Fields& f) {
    f("StageCleaned", StageCleaned);
    f("id", id);
}

Task<> TypingStage::StartTypingStageAsync(CreditCardContract& card, Texture* texture,
                                          IDCard* clientID) {
    usedTexture = texture;
    id = Ref<IDCard>(clientID);
    creditCard = Ref<CreditCardContract>(&card);
    // Reopens the guard in FinishTypingStage; left set, the next run could never finish.
    finishing_ = false;
    co_await creditCard->FlyToCameraSpotAsync();
    if (id)
        co_await id->FlyToCameraAsync();
    // Not awaited, so the start event goes out while the keyboard may still be scaling in.
    letterKeyboard->Emerge().Forget();
    StartTypingStageEvent.Raise();
}

Task<> TypingStage::FinishTypingStage() {
    if (finishing_)
        co_return;
    // Set before the first co_await, so a press during the scale-out finds it true and returns.
    finishing_ = true;
    if (id)
        typer->CountStage(*id);
    if (letterKeyboard->gameObject().activeInHierarchy())
        co_await letterKeyboard->Dissapear();
    // Without its finish event the chain would wait for ever: end with an error it reports.
    if (!creditCard)
        throw std::logic_error("TypingStage: the card is gone before the stage could finish");
    FinishTypingStageEvent.Raise(*creditCard);
}

void TypingStage::CleanStage() {
    // The contract gives no game object, so the cast looks for the component behind it; a null
    // card yields null and is skipped.
    if (auto* card = dynamic_cast<Component*>(creditCard.Get()))
        scene().Destroy(card->gameObject());
    if (numberKeyboard->gameObject().activeInHierarchy())
        numberKeyboard->gameObject().SetActive(false);
    if (letterKeyboard->gameObject().activeInHierarchy())
        letterKeyboard->gameObject().SetActive(false);
    typer->CleanStage();
    StageCleaned = true;
}

}  // namespace teller
