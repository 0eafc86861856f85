#include "crafting/GrinderWithRotator.h"

#include "core/DataHolder.h"
#include "crafting/Grindeable.h"
#include "platform/di/ComponentRegistry.h"
#include "platform/physics/Rigidbody.h"
#include "platform/runtime/Engine.h"
#include "platform/runtime/TweenSystem.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/ui/FloatingJoystick.h"

namespace teller {

TELLER_REGISTER_COMPONENT(GrinderWithRotator);

void GrinderWithRotator::Construct(DataHolder& dataHolder, FloatingJoystick& stick) {
    data = &dataHolder;
    joystick = &stick;
}

void GrinderWithRotator::Reflect(Fields& f) {
    f("ReadyToUse", ReadyToUse);
    f("rotator", rotator);
    f("rotatingSpeed", rotatingSpeed);
    f("moveSpeed", moveSpeed);
    f("timeToFlyIn", timeToFlyIn);
}

void GrinderWithRotator::OnCreate() {
    rb = gameObject().GetComponent<Rigidbody>();
}

Task<> GrinderWithRotator::MoveToSpotOnTableAsync() {
    const Tween flight = engine().RequireSystem<TweenSystem>().Move(
        transform(), data->GrinderSpotOnTable->transform().position(), timeToFlyIn);
    co_await flight.Await(DestroyToken());
    if (rb)
        rb->useGravity = true;
    ReadyToUse = true;
}

Task<> GrinderWithRotator::MoveToStartSpot() {
    const Ref<GameObject>& spot =
        transform().position().x > 0 ? data->rightToolSpawnPoint : data->leftToolSpawnPoint;
    if (rb) {
        rb->useGravity = false;
        rb->SetVelocity(Vec3(0));
    }
    ReadyToUse = false;
    const Tween flight = engine().RequireSystem<TweenSystem>().Move(
        transform(), spot->transform().position(), timeToFlyIn);
    co_await flight.Await(DestroyToken());
    // Removed at the end of this frame; whoever waits for the flight goes on now.
    scene().Destroy(gameObject());
}

void GrinderWithRotator::FixedUpdate() {
    if (!ReadyToUse)
        return;
    const float dt = engine().time().fixedDeltaTime();
    if (rotator) {
        Transform& head = rotator->transform();
        head.SetLocalRotation(head.localRotation() *
                              math::AngleAxis(45 * rotatingSpeed * dt, math::kUp));
    }
    if (!rb)
        return;
    const float v = joystick->Vertical();
    const float h = joystick->Horizontal();
    if (v != 0 || h != 0)
        rb->MovePosition(rb->position() + Vec3(h, 0, v) * moveSpeed * dt);
    else
        rb->SetVelocity(Vec3(0));
}

void GrinderWithRotator::OnCollisionEnter(const Collision& collision) {
    Grindeable* piece = collision.gameObject.GetComponent<Grindeable>();
    if (piece && !piece->isGrinded)
        piece->BeGrinded();
}

}  // namespace teller
