/*
 * Binds the scene's paint stage both as PaintStage and as PaintStageContract, so users can ask for
 * either type.
 */
#include "crafting/PaintStageInstaller.h"

#include "crafting/PaintStage.h"
#include "platform/di/Container.h"

namespace teller {

TELLER_REGISTER_INSTALLER(PaintStageInstaller);

void PaintStageInstaller::InstallBindings(di::Container& c) {
    BindPaintStage(c);
}

void PaintStageInstaller::BindPaintStage(di::Container& c) {
    c.BindFromScene<PaintStage>();
    c.BindFromScene<PaintStageContract>();
}

}  // namespace teller
