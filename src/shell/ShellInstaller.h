#pragma once
// ShellInstaller: a level scene's bindings: its level manager, and the one screen layer, camera
// follower and drag area that others may ask for.

#include "platform/di/Installer.h"

namespace teller {

class ShellInstaller : public di::Installer {
public:
    void InstallBindings(di::Container& container) override;
};

}  // namespace teller
