#pragma once
// The PIN step at the cash machine: the panel that draws and shows the PIN, and two components
// that take no part in the flow (the reward stage runs the PIN step itself, and the PIN is
// confirmed through the number keyboard's own enter key).

#include <string>

#include "core/UIHandlerBase.h"
#include "platform/base/Event.h"
#include "platform/ui/Text.h"

namespace teller {

class CameraMover;
class CreditCardContract;
class PinCheck;
class RewardStage;

class PinStageUI : public UIHandlerBase {
public:
    TELLER_COMPONENT(PinStageUI)
    void Construct(PinCheck& pinCheck);
    void Reflect(Fields& f) override;

    void UpdatePin(const std::string& pin);
    // Draws a new PIN, shows it and scales the panel in.
    Task<> Emerge() override;
    Task<> Disappear();

private:
    Ref<Text> pinLabel;
    PinCheck* pinCheck = nullptr;
};

class PinStage : public Component {
public:
    TELLER_COMPONENT(PinStage)
    void Construct(CameraMover& cameraMover);
    Task<> StartStageAsync(CreditCardContract& creditCard);

    Event<> StartPinStageEvent;

private:
    CameraMover* cameraMover = nullptr;
};

class PinStageEnterButton : public Component {
public:
    TELLER_COMPONENT(PinStageEnterButton)
    void Construct(RewardStage& rewardStage);

protected:
    void OnCreate() override;

private:
    Ref<Button> button;
    RewardStage* rewardStage = nullptr;
    Subscription onClick_;
};

}  // namespace teller
