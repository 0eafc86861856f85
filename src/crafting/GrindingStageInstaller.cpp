#include "crafting/GrindingStageInstaller.h"

#include "core/CameraMover.h"
#include "platform/di/Container.h"
#include "platform/ui/FloatingJoystick.h"

namespace teller {

TELLER_REGISTER_INSTALLER(GrindingStageInstaller);

void GrindingStageInstaller::InstallBindings(di::Container& c) {
    BindCameraMover(c);
    BindJoystick(c);
}

void GrindingStageInstaller::BindCameraMover(di::Container& c) { c.BindFromScene<CameraMover>(); }
void GrindingStageInstaller::BindJoystick(di::Container& c) { c.BindFromScene<FloatingJoystick>(); }

}  // namespace teller
