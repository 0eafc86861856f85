/*
 * Hands over to the scene list in OnStart, after Construct has supplied the store; without a list
 * nothing is loaded.
 */
#include "shell/LevelStarter.h"

#include "platform/di/ComponentRegistry.h"
#include "platform/store/KeyValueStore.h"

namespace teller {

TELLER_REGISTER_COMPONENT(LevelStarter);

void LevelStarter::Construct(KeyValueStore& keyValueStore) {
    store_ = &keyValueStore;
}

void LevelStarter::OnStart() {
    if (levelLoader_)
        levelLoader_->StartGame(engine(), *store_);
}

}  // namespace teller
