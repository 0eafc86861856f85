#pragma once
// ChipBehaviour: the gold chip that the player slides onto the card.
//
// Made by the chip stage as a child of the card. It lands on one of the card's chip start points
// (a one-second glide), then follows the joystick over the card in world x and z until the chip
// stage finishes; the card's barrier keeps it on the card meanwhile, and it scrapes softly while
// it slides. Brought within `snapDistance` of the card's slot it snaps in: a short glide onto the
// slot, a click and a flash, and it moves no more. Once the stage is over it rests on the card and
// travels with it.

#include "platform/base/Event.h"
#include "platform/runtime/Task.h"
#include "platform/scene/Component.h"

namespace teller {

class ChipStage;
class CreditCardBehaviour;
class FeedbackPlayer;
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
    bool isSnapped() const { return snapped_; }

protected:
    void FixedUpdate() override;

private:
    Task<> SnapAsync(Vec3 slot);
    void Slide(bool sliding);

    float moveSpeed = 0;
    float landingTime_ = 1;  // seconds of the chip's drop onto its start point
    Ref<Rigidbody> rb;
    float snapDistance_ = 0;  // from the slot's centre, on the card's face
    float snapTime_ = 0;
    Ref<FeedbackPlayer> snapFeedback_;
    Ref<FeedbackPlayer> slideFeedback_;
    bool canMove = false;
    bool snapped_ = false;
    bool stageFinished_ = false;
    Ref<CreditCardBehaviour> card_;
    FloatingJoystick* joystick = nullptr;
    ChipStage* chipStage = nullptr;
    Subscription onFinish_;
};

}  // namespace teller
