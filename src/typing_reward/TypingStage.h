#pragma once
// TypingStage: the last crafting stage. The painted card and the client's ID card fly up to the
// camera, the letter keyboard scales in and the player types the client's name onto the card.
// The enter key scores the name and hands the card on to the reward stage.

#include "core/StageContracts.h"
#include "platform/scene/Component.h"

namespace teller {

class LetterKeyboardUI;
class NumberKeyboardUI;
class StageSwitcher;
class TextTyper;

class TypingStage : public Component, public TypingStageContract {
public:
    TELLER_COMPONENT(TypingStage)
    void Construct(LetterKeyboardUI& keyboard, NumberKeyboardUI& numberKeyboard, TextTyper& typer,
                   StageSwitcher& switcher);
    void Reflect(Fields& f) override;

    Task<> StartTypingStageAsync(CreditCardContract& card, Texture* texture, IDCard* id) override;
    // Scores the typed name and hands the card on. Only the first press of a typing run counts:
    // the enter key stays live while the keyboard scales out.
    Task<> FinishTypingStage();
    void CleanStage() override;

    Event<> StartTypingStageEvent;

    Texture* usedTexture = nullptr;
    Ref<CreditCardContract> creditCard;

private:
    Ref<IDCard> id;
    LetterKeyboardUI* letterKeyboard = nullptr;
    NumberKeyboardUI* numberKeyboard = nullptr;
    TextTyper* typer = nullptr;
    StageSwitcher* stageSwitcher = nullptr;  // kept; the chain drives this stage, not the reverse
    bool finishing_ = false;
};

}  // namespace teller
