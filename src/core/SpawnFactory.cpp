/*
 * Builds each copy through the container the factory was given and places it in that container's
 * own scene.
 */
#include "core/SpawnFactory.h"

#include "platform/di/Container.h"
#include "platform/world/Instantiate.h"

namespace teller {

GameObject& SpawnFactory::CreateCopy(GameObject& templateObject, Vec3 at, const Quat& rotation,
                                     GameObject* parent) {
    return di::Instantiate(diContainer, *diContainer.scene(), templateObject, at, rotation, parent);
}

}  // namespace teller
