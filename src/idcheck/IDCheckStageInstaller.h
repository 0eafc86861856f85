#pragma once
// IDCheckStageInstaller: the game scene's bindings for the ID check and the game core it uses.

#include "platform/di/Installer.h"

namespace teller {

class IDCheckStageInstaller : public di::Installer {
public:
    void InstallBindings(di::Container& container) override;

private:
    void BindSpawnFactory(di::Container& c);
    void BindPanels(di::Container& c);
    void BindDataHolder(di::Container& c);
    void BindSpawner(di::Container& c);
    void BindIDCheckStage(di::Container& c);
    void BindScreenFader(di::Container& c);
    void BindStageSwitcher(di::Container& c);
};

}  // namespace teller
