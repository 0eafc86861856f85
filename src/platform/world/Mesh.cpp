/*
 * Registers MeshFilter under its type name, so scene files can use it.
 */
#include "platform/world/Mesh.h"

#include "platform/di/ComponentRegistry.h"

namespace teller {
TELLER_REGISTER_COMPONENT(MeshFilter);
}
