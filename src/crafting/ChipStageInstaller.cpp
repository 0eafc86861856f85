/*
 * Binds the chip stage and its hint from the scene, each under its own class and under its
 * contract, so that other code can ask for either type.
 */
#include "crafting/ChipStageInstaller.h"

#include "crafting/ChipStage.h"
#include "crafting/ChipStageTutorial.h"
#include "platform/di/Container.h"

namespace teller {

TELLER_REGISTER_INSTALLER(ChipStageInstaller);

void ChipStageInstaller::InstallBindings(di::Container& c) {
    BindChipStage(c);
    BindChipStageTutorial(c);
}

void ChipStageInstaller::BindChipStage(di::Container& c) {
    c.BindFromScene<ChipStage>();
    c.BindFromScene<ChipStageContract>();
}

void ChipStageInstaller::BindChipStageTutorial(di::Container& c) {
    c.BindFromScene<ChipStageTutorial>();
    c.BindFromScene<ChipTutorialContract>();
}

}  // namespace teller
