#pragma once
// GrindingStageInstaller: the game scene's bindings for the camera views, the joystick the
// crafting stages steer with, the grinding stage and its two panels.

#include "platform/di/Installer.h"

namespace teller {

class GrindingStageInstaller : public di::Installer {
public:
    void InstallBindings(di::Container& container) override;

private:
    void BindCameraMover(di::Container& c);
    void BindJoystick(di::Container& c);
    void BindGrindingStage(di::Container& c);
    void BindJoystickControlUI(di::Container& c);
    void BindCompleteGrindingUI(di::Container& c);
};

}  // namespace teller
