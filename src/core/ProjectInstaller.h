#pragma once
// ProjectInstaller: an inert component. The project container is filled by
// BootstrapInstaller before the first scene, so this one binds nothing and does nothing each
// frame.

#include "platform/scene/Component.h"

namespace teller {

class ProjectInstaller : public Component {
public:
    TELLER_COMPONENT(ProjectInstaller)
};

}  // namespace teller
