#pragma once
// GrindingStageInstaller: the game scene's bindings for the camera views and the joystick that
// the crafting stages steer with.

#include "platform/di/Installer.h"

namespace teller {

class GrindingStageInstaller : public di::Installer {
public:
    void InstallBindings(di::Container& container) override;

private:
    void BindCameraMover(di::Container& c);
    void BindJoystick(di::Container& c);
};

}  // namespace teller
