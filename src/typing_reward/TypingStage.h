#pragma once
// TypingStage: the last crafting stage. The painted card and the client's ID card fly up to the
// camera, the letter keyboard scales in and the player types the client's name onto the card.
// The enter key scores the name and hands the card on to the reward stage.

#include "core/StageContracts.h"
#include "platform/scene/Component.h"

namespace teller {

class TypingStage : public Component, public TypingStageContract {
public:
    TELLER_COMPONENT(TypingStage)
    void Construct();

    Task<> StartTypingStageAsync(CreditCardContract& card, Texture* texture, IDCard* id) override;
    Task<> FinishTypingStage();
    void CleanStage() override;

    Event<> StartTypingStageEvent;

    Texture* usedTexture = nullptr;
    Ref<CreditCardContract> creditCard;

private:
    Ref<IDCard> id;
};

}  // namespace teller
