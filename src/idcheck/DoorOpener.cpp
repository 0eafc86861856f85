/*
 * Watches a trigger zone and, when the collider's object carries a ClientBehaviour, tweens both
 * door leaves to their open or closed x and plays the matching sound. Opening and closing share
 * one slide helper, which cancels running tweens first, so a client who leaves while the door is
 * still opening turns the leaves back from wherever they are.
 */
#include "idcheck/DoorOpener.h"

#include "idcheck/ClientBehaviour.h"
#include "platform/di/ComponentRegistry.h"
#include "platform/physics/Collider.h"
#include "platform/reflect/FieldErrors.h"
#include "platform/runtime/Engine.h"
#include "platform/runtime/TweenSystem.h"

namespace teller {

TELLER_REGISTER_COMPONENT(DoorOpener);

void DoorOpener::Reflect(Fields& f) {
    f("leftDoor", leftDoor);
    f("leftDoorOpenPositionX", leftDoorOpenPositionX);
    f("leftDoorClosedPositionX", leftDoorClosedPositionX);
    f("rightDoor", rightDoor);
    f("rightDoorOpenPositionX", rightDoorOpenPositionX);
    f("rightDoorClosedPositionX", rightDoorClosedPositionX);
    f("doorSpeed", doorSpeed);
    f("openSound", openSound_);
    f("closeSound", closeSound_);
}

void DoorOpener::OnTriggerEnter(Collider& other) {
    if (other.gameObject().GetComponent<ClientBehaviour>()) {
        SlideTo(leftDoorOpenPositionX, rightDoorOpenPositionX);
        PlaySound(*this, openSound_);
    }
}

void DoorOpener::OnTriggerExit(Collider& other) {
    if (other.gameObject().GetComponent<ClientBehaviour>()) {
        SlideTo(leftDoorClosedPositionX, rightDoorClosedPositionX);
        PlaySound(*this, closeSound_);
    }
}

// Both leaves must be assigned, as they are used here without a check.
void DoorOpener::SlideTo(float leftX, float rightX) {
    auto& tweens = engine().RequireSystem<TweenSystem>();
    // A new slide replaces one still running, so the leaves never fight over their position.
    tweens.KillTweensOf(*leftDoor);
    tweens.KillTweensOf(*rightDoor);
    // The x values are local to each leaf's parent, so the authored positions still fit when the
    // whole door is moved in the scene.
    tweens.MoveLocalX(leftDoor->transform(), leftX, doorSpeed);
    tweens.MoveLocalX(rightDoor->transform(), rightX, doorSpeed);
}

void DoorOpener::Validate(FieldErrors& errors) const {
    // The leaves move by it every frame; at 0 the door never opens.
    errors.RequireAbove("doorSpeed", doorSpeed, 0);
}

}  // namespace teller
