/*
 * Registers a component that adds no behaviour of its own.
 */
#include "typing_reward/PinStageInstaller.h"

#include "platform/di/ComponentRegistry.h"

namespace teller {

TELLER_REGISTER_COMPONENT(PinStageInstaller);

}  // namespace teller
