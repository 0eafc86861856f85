#include "shell/ShellAssets.h"

#include "platform/scene/AssetLibrary.h"
#include "shell/LevelLoader.h"

namespace teller {

void RegisterShellAssets(AssetLibrary& assets) {
    assets.RegisterReflected<LevelLoader>();
}

}  // namespace teller
