/*
 * Binds the event handler, the wallet and the level counter in the container it is given, one
 * helper for each, so a further binding needs its own helper and a call in InstallBindings.
 */
#include "core/BootstrapInstaller.h"

#include "core/EventHandler.h"
#include "core/LevelCounter.h"
#include "core/Wallet.h"
#include "platform/di/Container.h"

namespace teller {

TELLER_REGISTER_INSTALLER(BootstrapInstaller);

void BootstrapInstaller::InstallBindings(di::Container& container) {
    BindEventHandler(container);
    BindWallet(container);
    BindLevelCounter(container);
}

void BootstrapInstaller::BindEventHandler(di::Container& c) {
    c.BindNew<EventHandler>();
}
void BootstrapInstaller::BindWallet(di::Container& c) {
    c.BindNew<Wallet>();
}
void BootstrapInstaller::BindLevelCounter(di::Container& c) {
    c.BindNew<LevelCounter>();
}

}  // namespace teller
