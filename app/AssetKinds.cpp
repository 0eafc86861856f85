#include "app/AssetKinds.h"

#include <filesystem>

#include "platform/anim/AnimationClip.h"
#include "platform/anim/AnimationFiles.h"
#include "platform/anim/AnimatorController.h"
#include "platform/audio/Audio.h"
#include "platform/render/RenderAssets.h"
#include "platform/scene/AssetLibrary.h"
#include "platform/scene/AssetRoot.h"
#include "platform/ui/UiAssets.h"
#include "shell/ShellAssets.h"

namespace teller {

void RegisterAssetKinds(AssetLibrary& assets, const AssetRoot& root) {
    const std::filesystem::path dir = root.dir;
    assets.Register<AnimatorController>(
        [dir](const AssetSource& s) { return LoadAnimatorController(dir, s.path); });
    assets.Register<AnimationClip>(
        [dir](const AssetSource& s) { return LoadAnimationClip(dir, s.path); });
    RegisterRenderAssets(assets);
    RegisterUiAssets(assets);
    RegisterShellAssets(assets);
    RegisterAudioAssets(assets);
}

}  // namespace teller
