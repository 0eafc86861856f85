#pragma once
// ChipStageInstaller: the game scene's bindings for the chip stage and its first-time hint.

#include "platform/di/Installer.h"

namespace teller {

class ChipStageInstaller : public di::Installer {
public:
    void InstallBindings(di::Container& container) override;

private:
    void BindChipStage(di::Container& c);
    void BindChipStageTutorial(di::Container& c);
};

}  // namespace teller
