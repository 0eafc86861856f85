#pragma once
// NavMeshSettings: builds the navigation mesh of its object's NavMeshSurface before the first
// frame, and with `_isUpdate` rebuilds it in the background every `_timeUpdate` seconds, for a
// level whose walkable ground changes.

#include "platform/base/Object.h"
#include "platform/nav/NavMeshSurface.h"
#include "platform/scene/Component.h"

namespace teller {

class NavMeshSettings : public Component {
public:
    TELLER_COMPONENT(NavMeshSettings)
    void Reflect(Fields& f) override;

protected:
    void OnStart() override;
    void Update() override;

private:
    bool _isUpdate = false;
    float _timeUpdate = 0;
    float _timerUpdate = 0;
    Ref<NavMeshSurface> _surface;
};

}  // namespace teller
