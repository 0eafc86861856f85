#pragma once
// GrinderWithRotator: the grinding tool, steered over the card with the on-screen joystick.
//
// Spawned at the right tool spawn point for each visit. It flies to its spot on the table; from
// then on (`ReadyToUse`) its head spins and the joystick drives it across the table in world x
// (horizontal) and z (vertical); releasing the stick stops it in the same physics step. Every
// piece of card its collider starts touching, also during its flights, breaks off. It flies back
// to the nearer tool spawn point and removes itself when the player ends grinding.

#include "platform/physics/PhysicsListeners.h"
#include "platform/runtime/Task.h"
#include "platform/scene/Component.h"

namespace teller {

class DataHolder;
class FloatingJoystick;
class Rigidbody;

class GrinderWithRotator : public Component, public CollisionListener {
public:
    TELLER_COMPONENT(GrinderWithRotator)

    void Construct(DataHolder& data, FloatingJoystick& joystick);
    void Reflect(Fields& f) override;

    Task<> MoveToSpotOnTableAsync();
    Task<> MoveToStartSpot();

    void OnCollisionEnter(const Collision& collision) override;

    bool ReadyToUse = false;

protected:
    void OnCreate() override;
    void FixedUpdate() override;

private:
    Ref<GameObject> rotator;
    float rotatingSpeed = 0;
    float moveSpeed = 0;
    float timeToFlyIn = 0;
    Rigidbody* rb = nullptr;
    DataHolder* data = nullptr;
    FloatingJoystick* joystick = nullptr;
};

}  // namespace teller
