/*
 * Runs the grinding visit in two halves. StartGrindingStageAsync brings in the camera, card and
 * grinder in turn and hands the card back; PrepereForNextStageAsync sends the grinder off, has the
 * card count itself and raises the finish events. The card and grinder references carry over
 * between the halves.
 */
#include "crafting/GrindingStage.h"

#include <stdexcept>

#include "core/CameraMover.h"
#include "core/Spawner.h"
#include "crafting/CreditCardBehaviour.h"
#include "crafting/GrinderWithRotator.h"
#include "platform/di/ComponentRegistry.h"

namespace teller {

TELLER_REGISTER_COMPONENT(GrindingStage);

void GrindingStage::Construct(CameraMover& mover, Spawner& spawnerService) {
    cameraMover = &mover;
    spawner = &spawnerService;
}

void GrindingStage::Reflect(Fields& f) {
    f("barrier", barrier);
    f("creditCard", creditCard);
    f("grinder", grinder);
}

Task<CreditCardContract*> GrindingStage::StartGrindingStageAsync() {
    co_await cameraMover->LookAtTableAsync();
    // A card that is still alive is used again; only an empty reference spawns one.
    if (!creditCard)
        creditCard = Ref<CreditCardBehaviour>(&spawner->SpawnCreditCard());
    if (!grinder)
        grinder = Ref<GrinderWithRotator>(&spawner->SpawnGrinder());
    co_await grinder->MoveToSpotOnTableAsync();
    StartGrindingEvent.Raise();
    if (barrier)
        barrier->SetActive(true);
    co_return creditCard.Get();
}

Task<> GrindingStage::PrepereForNextStageAsync() {
    if (grinder)
        co_await grinder->MoveToStartSpot();
    // Read after the grinder's flight, because the card may have gone during that wait.
    CreditCardBehaviour* card = creditCard.Get();
    // Without its finish event the chain would wait for ever: end with an error it reports.
    if (!card)
        throw std::logic_error("GrindingStage: the card is gone before the stage could finish");
    // Counted before either event, so their listeners run with the count already made.
    card->CountStage();
    FinishGrindingStageEvent.Raise();
    GrindingStageFinishedEvent.Raise(*card);
}

}  // namespace teller
