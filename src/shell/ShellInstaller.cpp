/*
 * Binds four components that are looked up in the scene itself, so that the scene's other classes
 * can have them injected instead of searching for them.
 */
#include "shell/ShellInstaller.h"

#include "platform/di/Container.h"
#include "shell/CamFollower.h"
#include "shell/CanvasControl.h"
#include "shell/EventData.h"
#include "shell/LevelManager.h"

namespace teller {

TELLER_REGISTER_INSTALLER(ShellInstaller);

void ShellInstaller::InstallBindings(di::Container& c) {
    c.BindFromScene<LevelManager>();
    c.BindFromScene<CanvasControl>();
    c.BindFromScene<CamFollower>();
    c.BindFromScene<EventData>();
}

}  // namespace teller
