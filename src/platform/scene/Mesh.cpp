/*
 * Makes MeshFilter known to the component registry through the registration macro.
 */
#include "platform/scene/Mesh.h"

#include "platform/di/ComponentRegistry.h"

namespace teller {
TELLER_REGISTER_COMPONENT(MeshFilter);
}
