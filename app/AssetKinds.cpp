/*
 * Ties each asset type to the loader that reads it, and can warm the library's materials on worker
 * threads, which needs the kinds registered first.
 */
#include "app/AssetKinds.h"

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/anim/AnimationClip.h"
#include "platform/anim/AnimationFiles.h"
#include "platform/anim/AnimatorController.h"
#include "platform/audio/Audio.h"
#include "platform/render/Material.h"
#include "platform/render/RenderAssets.h"
#include "platform/scene/AssetLibrary.h"
#include "platform/scene/AssetRoot.h"
#include "platform/ui/UiAssets.h"
#include "shell/ShellAssets.h"

namespace teller {

void RegisterAssetKinds(AssetLibrary& assets, const AssetRoot& root) {
    // Each loader captures its own copy of the folder: the session's root is a local that ends
    // before the library does.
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

std::vector<std::jthread> LoadMaterialsAhead(AssetLibrary& assets, const AssetRoot& root) {
    // Shared ownership keeps the list and the counter alive in the threads after this function
    // returns.
    auto paths = std::make_shared<std::vector<std::string>>();
    std::error_code ec;
    // With ec, a folder that cannot be opened yields no entries instead of throwing, so no thread
    // starts.
    for (const auto& entry : std::filesystem::directory_iterator(root.dir / "materials", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.ends_with(".material.json"))
            paths->push_back("materials/" + name);
    }
    auto next = std::make_shared<std::atomic<std::size_t>>(0);
    std::vector<std::jthread> threads;
    // Each material's file and its picture's header, read beside the scene's reader (the
    // pictures themselves are decoded later, on the library's threads).
    constexpr int kThreads = 3;
    for (int i = 0; i < kThreads && !paths->empty(); ++i)
        threads.emplace_back([&assets, paths, next] {
            // The atomic increment gives each index to one thread: with 5 paths, 0 to 4 are loaded
            // once and the three threads stop at 5, 6 and 7.
            for (std::size_t at = (*next)++; at < paths->size(); at = (*next)++) {
                // An exception leaving a thread's function would end the process.
                try {
                    assets.Load<Material>((*paths)[at]);
                } catch (const std::exception&) {
                    // The scene's read meets the same error and reports it where it is used.
                }
            }
        });
    return threads;
}

}  // namespace teller
