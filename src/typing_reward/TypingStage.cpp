#include "typing_reward/TypingStage.h"

#include "idcheck/IDCard.h"
#include "platform/di/ComponentRegistry.h"

namespace teller {

TELLER_REGISTER_COMPONENT(TypingStage);

void TypingStage::Construct() {}

Task<> TypingStage::StartTypingStageAsync(CreditCardContract& card, Texture* texture,
                                          IDCard* clientID) {
    usedTexture = texture;
    id = Ref<IDCard>(clientID);
    creditCard = Ref<CreditCardContract>(&card);
    co_await creditCard->FlyToCameraSpotAsync();
    if (id)
        co_await id->FlyToCameraAsync();
    StartTypingStageEvent.Raise();
}

Task<> TypingStage::FinishTypingStage() {
    if (creditCard)
        FinishTypingStageEvent.Raise(*creditCard);
    co_return;
}

void TypingStage::CleanStage() {
    StageCleaned = true;
}

}  // namespace teller
