/*
 * Registers the scene's camera mover, joystick, grinding stage and panels with the container, one
 * bind method for each, all called from InstallBindings.
 */
#include "crafting/GrindingStageInstaller.h"

#include "core/CameraMover.h"
#include "crafting/CraftingPanels.h"
#include "crafting/GrindingStage.h"
#include "platform/di/Container.h"
#include "platform/ui/FloatingJoystick.h"

namespace teller {

TELLER_REGISTER_INSTALLER(GrindingStageInstaller);

void GrindingStageInstaller::InstallBindings(di::Container& c) {
    BindCameraMover(c);
    BindJoystick(c);
    BindGrindingStage(c);
    BindJoystickControlUI(c);
    BindCompleteGrindingUI(c);
}

void GrindingStageInstaller::BindCameraMover(di::Container& c) {
    c.BindFromScene<CameraMover>();
}
void GrindingStageInstaller::BindJoystick(di::Container& c) {
    c.BindFromScene<FloatingJoystick>();
}

void GrindingStageInstaller::BindGrindingStage(di::Container& c) {
    // Bound under two types: code that only starts the stage can ask for the contract, while code
    // that needs StartGrindingEvent or currentCard, declared on the class itself, asks for
    // GrindingStage.
    c.BindFromScene<GrindingStage>();
    c.BindFromScene<GrindingStageContract>();
}

void GrindingStageInstaller::BindJoystickControlUI(di::Container& c) {
    c.BindFromScene<JoystickControlUI>();
}
void GrindingStageInstaller::BindCompleteGrindingUI(di::Container& c) {
    c.BindFromScene<CompleteGrindingUI>();
}

}  // namespace teller
