/*
 * Tells the container where to find the objects that the ID check and the game core around it
 * depend on. SpawnFactory is the one object bound as new, while the rest are components looked up
 * in the scene, so the scene has to contain them. One entry point calls a small helper for each
 * group.
 */
#include "idcheck/IDCheckStageInstaller.h"

#include "core/DataHolder.h"
#include "core/ScreenFader.h"
#include "core/SpawnFactory.h"
#include "core/Spawner.h"
#include "core/StageSwitcher.h"
#include "idcheck/IDCheckPanels.h"
#include "idcheck/IDCheckStage.h"
#include "platform/di/Container.h"

namespace teller {

TELLER_REGISTER_INSTALLER(IDCheckStageInstaller);

void IDCheckStageInstaller::InstallBindings(di::Container& c) {
    BindSpawnFactory(c);
    BindPanels(c);
    BindDataHolder(c);
    BindSpawner(c);
    BindIDCheckStage(c);
    BindScreenFader(c);
    BindStageSwitcher(c);
}

void IDCheckStageInstaller::BindSpawnFactory(di::Container& c) {
    c.BindNew<SpawnFactory>();
}

// StartUI gets no binding here, so a class that wants it injected needs one added.
void IDCheckStageInstaller::BindPanels(di::Container& c) {
    c.BindFromScene<IDCheckUI>();
    c.BindFromScene<CopsGrabCriminalUI>();
    c.BindFromScene<MissedCriminalUI>();
    c.BindFromScene<RefusedClientUI>();
}

void IDCheckStageInstaller::BindDataHolder(di::Container& c) {
    c.BindFromScene<DataHolder>();
}
void IDCheckStageInstaller::BindSpawner(di::Container& c) {
    c.BindFromScene<Spawner>();
}

void IDCheckStageInstaller::BindIDCheckStage(di::Container& c) {
    c.BindFromScene<IDCheckStage>();
    // Binds the stage under its interface too, so other classes can depend on the contract without
    // including the stage's header.
    c.BindFromScene<IDCheckStageContract>();
}

void IDCheckStageInstaller::BindScreenFader(di::Container& c) {
    c.BindFromScene<ScreenFader>();
}
void IDCheckStageInstaller::BindStageSwitcher(di::Container& c) {
    c.BindFromScene<StageSwitcher>();
}

}  // namespace teller
