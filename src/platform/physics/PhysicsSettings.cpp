/*
 * Carries gravity and the layer exceptions authored in a scene into the engine's physics world on
 * enable; where no world is found, nothing happens.
 */
#include "platform/physics/PhysicsSettings.h"

#include "platform/di/ComponentRegistry.h"
#include "platform/physics/PhysicsWorld.h"

namespace teller {

TELLER_REGISTER_COMPONENT(PhysicsSettings);

void PhysicsSettings::Reflect(Fields& f) {
    f("gravity", gravity);
    f("ignoredLayerPairs", ignoredLayerPairs);
}

void PhysicsSettings::ApplyTo(PhysicsWorld& world) const {
    world.SetGravity(gravity);
    // Starts from a full matrix, so pairs switched off earlier do not linger.
    world.ResetLayerCollisions();
    for (const LayerPair& pair : ignoredLayerPairs)
        world.SetLayerCollision(pair.a, pair.b, false);
}

void PhysicsSettings::OnEnable() {
    if (PhysicsWorld* world = PhysicsWorld::Of(*this))
        ApplyTo(*world);
}

}  // namespace teller
