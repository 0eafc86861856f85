#pragma once
// ChipBehaviour: the gold chip that the player slides onto the card.
//
// Made by the chip stage as a child of the card. It lands on one of the card's chip start points
// (a one-second glide), then follows the joystick over the card in world x and z until the chip
// stage finishes; the card's barrier keeps it on the card meanwhile. Once the stage is over it
// rests on the card and travels with it.

#include "platform/base/Event.h"
#include "platform/runtime/Task.h"
#include "platform/scene/Component.h"

namespace teller {

class ChipStage;
class CreditCardBehaviour;
class FloatingJoystick;
class Rigidbody;

class ChipBehaviour : public Component {
public:
    TELLER_COMPONENT(ChipBehaviour)

    void Construct(FloatingJoystick& joystick, ChipStage& chipStage);
    void Reflect(Fields& f) override;

    void OnStageFinish();
    Task<> MoveToStartPosition(CreditCardBehaviour& creditCard);

    bool movable() const { return canMove; }

protected:
    void FixedUpdate() override;

private:
    float moveSpeed = 0;
    float landingTime = 1;  // seconds of the chip's drop onto its start point
    Ref<Rigidbody> rb;
    bool canMove = false;
    bool stageFinished = false;
    FloatingJoystick* joystick = nullptr;
    ChipStage* chipStage = nullptr;
    Subscription onFinish_;
};

}  // namespace teller
