#pragma once
// DoorOpener: slides the bank door's two leaves open when a client enters the door's trigger
// zone and shut when a client leaves it. Anyone else (cops included) leaves the door alone.

#include "platform/audio/Audio.h"
#include "platform/physics/PhysicsListeners.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"

namespace teller {

class DoorOpener : public Component, public TriggerListener {
public:
    TELLER_COMPONENT(DoorOpener)
    void Reflect(Fields& f) override;
    void Validate(FieldErrors& errors) const override;

    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

private:
    void SlideTo(float leftX, float rightX);

    Ref<GameObject> leftDoor;
    float leftDoorOpenPositionX = 0;
    float leftDoorClosedPositionX = 0;
    Ref<GameObject> rightDoor;
    float rightDoorOpenPositionX = 0;
    float rightDoorClosedPositionX = 0;
    float doorSpeed = 0;
    SoundClip openSound_;
    SoundClip closeSound_;
};

}  // namespace teller
