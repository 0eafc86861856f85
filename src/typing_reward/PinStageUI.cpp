/*
 * Draws a PIN through the shared PinCheck and puts it on the panel's label before the panel scales
 * in. A separate stage component runs a camera and card sequence one step at a time and raises its
 * event at the end.
 */
#include "typing_reward/PinStageUI.h"

#include "core/CameraMover.h"
#include "core/StageContracts.h"
#include "platform/di/ComponentRegistry.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "typing_reward/PinCheck.h"
#include "typing_reward/RewardStage.h"

namespace teller {

TELLER_REGISTER_COMPONENT(PinStageUI);
TELLER_REGISTER_COMPONENT(PinStage);
TELLER_REGISTER_COMPONENT(PinStageEnterButton);

void PinStageUI::Construct(PinCheck& check) {
    pinCheck = &check;
}

void PinStageUI::Reflect(Fields& f) {
    UIHandlerBase::Reflect(f);
    f("pinLabel", pinLabel);
}

void PinStageUI::UpdatePin(const std::string& pin) {
    if (pinLabel)
        pinLabel->text = pin;
}

Task<> PinStageUI::Emerge() {
    // Each call replaces the PIN held by PinCheck, so showing the panel again makes the earlier
    // PIN invalid. The label is set before the scaling starts so that the panel never grows with
    // the old text.
    UpdatePin("PIN: " + pinCheck->CreatePin());
    co_await EmergeWithScale();
}

Task<> PinStageUI::Disappear() {
    co_await DisappearWithScale();
}

void PinStage::Construct(CameraMover& mover) {
    cameraMover = &mover;
}

Task<> PinStage::StartStageAsync(CreditCardContract& creditCard) {
    co_await cameraMover->LookAtATMAsync();
    co_await creditCard.FlyToATMAsync();
    // The contract is not itself a Component, so the cast looks for one on the same object; a card
    // that is none is left in place. The card goes only after its flight has been awaited.
    if (auto* card = dynamic_cast<Component*>(&creditCard))
        scene().Destroy(card->gameObject());
    co_await cameraMover->LookCloseAtATMAsync();
    StartPinStageEvent.Raise();
}

void PinStageEnterButton::Construct(RewardStage& stage) {
    rewardStage = &stage;
}

void PinStageEnterButton::OnCreate() {
    button = Ref<Button>(gameObject().GetComponent<Button>());
    if (button)
        onClick_ = button->onClick.Add([] {});
}

}  // namespace teller
