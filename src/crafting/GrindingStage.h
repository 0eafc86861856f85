#pragma once
// GrindingStage: the first crafting stage of a visit.
//
// The camera moves to the table, a card blank lands there and the grinder flies in; the player
// steers the grinder over the pieces with the joystick and ends grinding with the grinding
// panel's button. The grinder then flies away, the pieces left on the card are counted into the
// score, and the card goes on to the chip stage through the stage chain.

#include "core/StageContracts.h"
#include "platform/base/Event.h"
#include "platform/scene/Component.h"

namespace teller {

class CameraMover;
class CreditCardBehaviour;
class GrinderWithRotator;
class Spawner;

class GrindingStage : public Component, public GrindingStageContract {
public:
    TELLER_COMPONENT(GrindingStage)

    void Construct(CameraMover& cameraMover, Spawner& spawner);
    void Reflect(Fields& f) override;

    Task<CreditCardContract*> StartGrindingStageAsync() override;
    Task<> PrepereForNextStageAsync();

    Event<> StartGrindingEvent;
    Event<> FinishGrindingStageEvent;

    // The card of this visit, or null before the first and once it is gone.
    CreditCardBehaviour* currentCard() const { return creditCard.Get(); }

private:
    Ref<GameObject> barrier;
    // Empty before the first visit and once they are gone; the next visit then makes new ones.
    Ref<CreditCardBehaviour> creditCard;
    Ref<GrinderWithRotator> grinder;
    CameraMover* cameraMover = nullptr;
    Spawner* spawner = nullptr;
};

}  // namespace teller
