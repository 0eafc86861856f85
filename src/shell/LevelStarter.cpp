#include "shell/LevelStarter.h"

#include "platform/di/ComponentRegistry.h"

namespace teller {

TELLER_REGISTER_COMPONENT(LevelStarter);

void LevelStarter::OnStart() {
    if (levelLoader)
        levelLoader->StartGame(engine());
}

}  // namespace teller
