/*
 * Registers the component type and adds no behaviour of its own.
 */
#include "core/ProjectInstaller.h"

#include "platform/di/ComponentRegistry.h"

namespace teller {

TELLER_REGISTER_COMPONENT(ProjectInstaller);

}  // namespace teller
