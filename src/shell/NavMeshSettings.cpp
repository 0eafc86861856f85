#include "shell/NavMeshSettings.h"

#include "platform/di/ComponentRegistry.h"
#include "platform/runtime/Engine.h"
#include "platform/scene/GameObject.h"

namespace teller {

TELLER_REGISTER_COMPONENT(NavMeshSettings);

void NavMeshSettings::Reflect(Fields& f) {
    f("_isUpdate", _isUpdate);
    f("_timeUpdate", _timeUpdate);
    f("_timerUpdate", _timerUpdate);
}

void NavMeshSettings::OnStart() {
    _surface = Ref<NavMeshSurface>(gameObject().GetComponent<NavMeshSurface>());
    if (NavMeshSurface* s = _surface.Get())
        s->BuildNavMesh();
}

void NavMeshSettings::Update() {
    if (!_isUpdate)
        return;
    _timerUpdate += engine().time().deltaTime();
    if (_timerUpdate < _timeUpdate)
        return;
    _timerUpdate = 0;
    // The new mesh takes the old one's place in the navigation system once it is built.
    if (NavMeshSurface* s = _surface.Get())
        s->UpdateNavMeshAsync();
}

}  // namespace teller
