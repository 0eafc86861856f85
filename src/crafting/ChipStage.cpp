/*
 * Runs the chip stage from the card's flight to the finish event. StartStageAsync starts the
 * chip's landing and the hint without waiting for them, so its task ends while the player is still
 * busy. A snapped chip only clears the guides; the stage ends when FinishStage is called.
 */
#include "crafting/ChipStage.h"

#include <stdexcept>

#include "core/DataHolder.h"
#include "core/SpawnFactory.h"
#include "crafting/ChipBehaviour.h"
#include "crafting/ChipStageTutorial.h"
#include "crafting/CreditCardBehaviour.h"
#include "platform/di/ComponentRegistry.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/TemplateChecks.h"

namespace teller {

TELLER_REGISTER_COMPONENT(ChipStage);

void ChipStage::Construct(SpawnFactory& spawnFactory, DataHolder& dataHolder,
                          ChipStageTutorial& chipTutorial) {
    factory = &spawnFactory;
    data = &dataHolder;
    tutorial = &chipTutorial;
}

void ChipStage::Validate(FieldErrors& errors) const {
    RequireComponentOn<ChipBehaviour>(errors, "chipTemplate", chipTemplate_);
}

void ChipStage::Reflect(Fields& f) {
    f("chipTemplate", chipTemplate_);
    f("chip", chip);
    f("creditCard", creditCard);
}

Task<> ChipStage::StartStageAsync(CreditCardContract& contract) {
    // The start points and the guide line belong to the concrete card, not to the contract, so
    // another kind of card is refused before anything is stored.
    auto* card = dynamic_cast<CreditCardBehaviour*>(&contract);
    if (!card)
        throw std::invalid_argument("the chip stage needs a CreditCardBehaviour");
    creditCard = Ref<CreditCardBehaviour>(card);
    co_await card->FlyToCameraSpotAsync();
    ChipBehaviour& made = factory->CreateObject<ChipBehaviour>(
        chipTemplate_, data->ChipSpawnPoint->transform().position(), math::kIdentity,
        &card->gameObject());
    chip = Ref<ChipBehaviour>(&made);
    made.transform().SetRotation(math::FromEuler({90, 0, 0}));
    made.MoveToStartPosition(*card).Forget();
    card->TurnOnChipLine();
    // Raised after `chip` is set, so listeners can already reach it through `currentChip`.
    StartChipStageEvent.Raise();
    tutorial->StartTutorial(*card).Forget();
}

void ChipStage::OnChipSnapped() {
    if (CreditCardBehaviour* card = creditCard.Get())
        card->TurnOffChipLine();
    // A snap counts as passing the hint, even if the player got there without pushing right or up.
    tutorial->FinishTutorial();
}

bool ChipStage::chipSnapped() const {
    const ChipBehaviour* c = chip.Get();
    return c && c->isSnapped();
}

void ChipStage::FinishStage() {
    if (CreditCardBehaviour* card = creditCard.Get()) {
        card->TurnOffChipLine();
        card->TurnOffBarrier();
    }
    // Raised even when the card is gone, so the chip and the joystick panel still hear the end.
    FinishChipStageEvent.Raise();
}

}  // namespace teller
