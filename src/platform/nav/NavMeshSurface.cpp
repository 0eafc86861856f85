/*
 * Passes both build requests on to the engine's NavigationSystem; without one, BuildNavMesh
 * returns false and UpdateNavMeshAsync does nothing.
 */
#include "platform/nav/NavMeshSurface.h"

#include "platform/di/ComponentRegistry.h"
#include "platform/nav/NavigationSystem.h"
#include "platform/runtime/Engine.h"

namespace teller {

TELLER_REGISTER_COMPONENT(NavMeshSurface);

bool NavMeshSurface::BuildNavMesh() {
    NavigationSystem* system = engine().GetSystem<NavigationSystem>();
    return system && system->Build();
}

void NavMeshSurface::UpdateNavMeshAsync() {
    if (NavigationSystem* system = engine().GetSystem<NavigationSystem>())
        system->RebuildAsync();
}

}  // namespace teller
