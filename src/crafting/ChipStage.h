#pragma once
// ChipStage: the second crafting stage. The card flies up to the camera, a chip lands on it at
// one of its start points, and the player slides it over the card with the joystick while the
// chip guide line shows; the chip panel's button ends the stage. Nothing checks where the chip
// ended up, and the stage adds no points.

#include "core/StageContracts.h"
#include "platform/base/Event.h"
#include "platform/scene/Component.h"

namespace teller {

class ChipBehaviour;
class ChipStageTutorial;
class CreditCardBehaviour;
class DataHolder;
class SpawnFactory;

class ChipStage : public Component, public ChipStageContract {
public:
    TELLER_COMPONENT(ChipStage)

    void Construct(SpawnFactory& factory, DataHolder& data, ChipStageTutorial& tutorial);
    void Reflect(Fields& f) override;
    void Validate(FieldErrors& errors) const override;

    Task<> StartStageAsync(CreditCardContract& card) override;
    void FinishStage();
    // The chip has seated in its slot: the guide line and the hint's finger have done their job.
    void OnChipSnapped();
    bool chipSnapped() const;

    Event<> StartChipStageEvent;

    ChipBehaviour* currentChip() const { return chip.Get(); }

private:
    Ref<GameObject> chipTemplate_;
    Ref<ChipBehaviour> chip;
    Ref<CreditCardBehaviour> creditCard;
    DataHolder* data = nullptr;
    SpawnFactory* factory = nullptr;
    ChipStageTutorial* tutorial = nullptr;
};

}  // namespace teller
