#pragma once
// PaintStageInstaller: the game scene's binding for the paint stage.

#include "platform/di/Installer.h"

namespace teller {

class PaintStageInstaller : public di::Installer {
public:
    void InstallBindings(di::Container& container) override;

private:
    void BindPaintStage(di::Container& c);
};

}  // namespace teller
