#pragma once
// BootstrapInstaller: the project container's bindings, the services that outlive a scene.
// The application binds the platform services (store, analytics) there first.

#include "platform/di/Installer.h"

namespace teller {

class BootstrapInstaller : public di::Installer {
public:
    void InstallBindings(di::Container& container) override;

private:
    void BindEventHandler(di::Container& container);
    void BindWallet(di::Container& container);
    void BindLevelCounter(di::Container& container);
};

}  // namespace teller
