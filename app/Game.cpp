#include "app/Game.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <iostream>
#include <memory>
#include <thread>

#include "core/BootstrapInstaller.h"
#include "platform/anim/AnimationClip.h"
#include "platform/anim/AnimationFiles.h"
#include "platform/anim/AnimatorController.h"
#include "platform/di/Container.h"
#include "platform/input/InputSystem.h"
#include "platform/nav/NavigationSystem.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/play/PlayRunner.h"
#include "platform/render/RenderAssets.h"
#include "platform/runtime/Engine.h"
#include "platform/runtime/TweenSystem.h"
#include "platform/scene/AssetRoot.h"
#include "platform/scene/DataError.h"
#include "platform/scene/SceneManager.h"
#include "platform/services/Attribution.h"
#include "platform/services/Haptics.h"
#include "platform/services/SocialNetwork.h"
#include "platform/services/StoredAnalytics.h"
#include "platform/store/DataDirectory.h"
#include "platform/store/KeyValueStore.h"
#include "platform/store/StoreError.h"
#include "platform/ui/UiSystem.h"

namespace teller {

namespace {

std::atomic<bool> stopRequested{false};

void RequestStop(int) {
    stopRequested = true;
}

constexpr const char* kBootScene = "Boot";

void RegisterAssetKinds(AssetLibrary& assets, const AssetRoot& root) {
    const std::filesystem::path dir = root.dir;
    assets.Register<AnimatorController>(
        [dir](const AssetSource& s) { return LoadAnimatorController(dir, s.path); });
    assets.Register<AnimationClip>(
        [dir](const AssetSource& s) { return LoadAnimationClip(dir, s.path); });
    RegisterRenderAssets(assets);
}

}  // namespace

int RunGame(const Options& options) {
    std::signal(SIGINT, RequestStop);
    std::signal(SIGTERM, RequestStop);
    try {
        const DataDirectory data =
            DataDirectory::Open(options.dataDir, DataDirectoryEnvironment::FromProcess());
        KeyValueStore store(data.databaseFile());
        StoredAnalytics analytics(data.databaseFile());
        AttributionService attribution;
        SocialNetworkService social;
        Haptics haptics;

        EngineOptions engineOptions;
        if (options.seed)
            engineOptions = {*options.seed, true};
        Engine engine(engineOptions);
        engine.ProvideService<KeyValueStore>(store);
        engine.ProvideService<AnalyticsService>(analytics);
        engine.ProvideService<AttributionService>(attribution);
        engine.ProvideService<SocialNetworkService>(social);
        engine.ProvideService<Haptics>(haptics);

        engine.EmplaceSystem<TweenSystem>(engine);
        engine.EmplaceSystem<PhysicsWorld>();
        engine.EmplaceSystem<NavigationSystem>(engine);
        auto& input = engine.EmplaceSystem<InputSystem>();
        engine.EmplaceSystem<UiSystem>();

        const AssetRoot root =
            options.assets ? AssetRoot::At(*options.assets) : AssetRoot::Default();
        auto& scenes = engine.EmplaceSystem<SceneManager>(engine, root);
        RegisterAssetKinds(scenes.assets(), root);
        // Bad data is refused before anything starts, with the file, object and field named.
        if (CheckScenes(scenes.assets(), {kBootScene, "Game"}, std::cerr) != 0)
            return 1;

        di::Container& project = scenes.projectContainer();
        project.BindInstance<KeyValueStore>(store);
        project.BindInstance<AnalyticsService>(analytics);
        BootstrapInstaller{}.InstallBindings(project);

        PlayRunner* runner = nullptr;
        if (options.play)
            runner = &engine.EmplaceSystem<PlayRunner>(engine, scenes, input,
                                                       LoadPlayScript(*options.play), std::cout);
        scenes.LoadScene(kBootScene);

        constexpr float kHeadlessStep = 1.0f / 60.0f;
        for (long long frame = 0; !stopRequested; ++frame) {
            if (options.frames && frame >= *options.frames)
                break;
            if (runner && runner->finished())
                break;
            engine.Frame(kHeadlessStep);
            // Headless frames take no real time; a scene read on another thread does. Pacing
            // the frames meanwhile keeps a load from looking slow in game time.
            if (scenes.isLoading())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (runner) {
            if (!runner->finished()) {
                std::cout << "play: stopped before the script ended" << std::endl;
                return 1;
            }
            return runner->exitCode();
        }
        return 0;
    } catch (const StoreError& e) {
        std::cerr << "teller: " << e.what() << "\n";
        return 1;
    } catch (const DataError& e) {
        std::cerr << "teller: " << e.what() << "\n";
        return 1;
    } catch (const std::exception& e) {
        std::cerr << "teller: " << e.what() << "\n";
        return 1;
    }
}

}  // namespace teller
