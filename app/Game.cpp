#include "app/Game.h"

#include "app/AssetKinds.h"
#include "app/AutoPlay.h"
#include "app/FpsOverlay.h"
#include "app/Pause.h"
#include "app/Replay.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <future>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <thread>

#include <time.h>
#include <unistd.h>

#include "core/BootstrapInstaller.h"
#include "platform/anim/AnimationClip.h"
#include "platform/anim/AnimationFiles.h"
#include "platform/anim/AnimatorController.h"
#include "platform/audio/Audio.h"
#include "platform/audio/Sound.h"
#include "platform/base/CacheFile.h"
#include "platform/device/Device.h"
#include "platform/device/SdlDevice.h"
#include "platform/di/Container.h"
#include "platform/input/InputSystem.h"
#include "platform/inspect/InspectorSystem.h"
#include "platform/nav/NavigationSystem.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/play/AutoPlayer.h"
#include "platform/play/PlayRunner.h"
#include "platform/play/RunRecorder.h"
#include "platform/play/ScreenQuery.h"
#include "platform/reflect/DataError.h"
#include "platform/reflect/Json.h"
#include "platform/render/Font.h"
#include "platform/render/GlesRenderer.h"
#include "platform/render/Material.h"
#include "platform/render/RenderAssets.h"
#include "platform/render/Renderer.h"
#include "platform/render/Texture.h"
#include "platform/runtime/Engine.h"
#include "platform/runtime/TweenSystem.h"
#include "platform/scene/AssetRoot.h"
#include "platform/services/Attribution.h"
#include "platform/services/Haptics.h"
#include "platform/services/SocialNetwork.h"
#include "platform/services/StoredAnalytics.h"
#include "platform/store/DataDirectory.h"
#include "platform/store/Database.h"
#include "platform/store/KeyValueStore.h"
#include "platform/store/SaveStatus.h"
#include "platform/store/SaveWriter.h"
#include "platform/store/StoreError.h"
#include "platform/ui/UiAssets.h"
#include "platform/ui/UiSystem.h"
#include "platform/world/HotReload.h"
#include "platform/world/Mesh.h"
#include "platform/world/SceneManager.h"
#include "platform/world/SceneReader.h"
#include "shell/LevelLoader.h"
#include "shell/ShellAssets.h"

namespace teller {

namespace {

// The signal that asked the run to end (SIGINT, SIGTERM), or 0.
std::atomic<int> stopSignal{0};

void RequestStop(int signal) {
    stopSignal = signal;
}

constexpr const char* kBootScene = "Boot";

// A developer's trace of where the start-up and each frame go: with TELLER_FRAME_TRACE=FILE, one
// line for the set-up and one per frame, each with its start (ms since the process began), its
// wall time and its main-thread CPU time (what the frame cost us, not the rasteriser's threads).
class FrameTrace {
public:
    FrameTrace() {
        if (const char* file = std::getenv("TELLER_FRAME_TRACE"); file && *file)
            out_ = std::fopen(file, "w");
        if (out_)
            std::fprintf(out_,
                         "# process start %.3f ms (CLOCK_MONOTONIC, as perf record -k "
                         "CLOCK_MONOTONIC stamps its samples)\n# what start_ms wall_ms cpu_ms "
                         "scene\n",
                         processStart_);
    }
    ~FrameTrace() {
        if (out_)
            std::fclose(out_);
    }
    FrameTrace(const FrameTrace&) = delete;
    FrameTrace& operator=(const FrameTrace&) = delete;

    bool on() const { return out_ != nullptr; }
    void Begin() {
        startWall_ = Ms(CLOCK_MONOTONIC);
        startCpu_ = Ms(CLOCK_THREAD_CPUTIME_ID);
    }
    void End(const std::string& what, const std::string& scene) {
        if (!out_)
            return;
        const double wall = Ms(CLOCK_MONOTONIC), cpu = Ms(CLOCK_THREAD_CPUTIME_ID);
        std::fprintf(out_, "%s %.2f %.2f %.2f %s\n", what.c_str(), startWall_ - processStart_,
                     wall - startWall_, cpu - startCpu_, scene.empty() ? "-" : scene.c_str());
    }

private:
    static double Ms(clockid_t clock) {
        timespec t{};
        clock_gettime(clock, &t);
        return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
    }
    // The process's own start, from the kernel's count of clock ticks since boot.
    static double ProcessStart() {
        std::FILE* stat = std::fopen("/proc/self/stat", "r");
        if (!stat)
            return Ms(CLOCK_MONOTONIC);
        char buffer[1024] = {};
        const std::size_t n = std::fread(buffer, 1, sizeof buffer - 1, stat);
        std::fclose(stat);
        // Field 22 (starttime); the command name in field 2 may hold spaces, so count from ')'.
        const char* p = std::strrchr(buffer, ')');
        for (int field = 2; p && field < 22; ++field)
            p = std::strchr(p + 1, ' ');
        if (!p || n == 0)
            return Ms(CLOCK_MONOTONIC);
        const double ticks = std::strtod(p + 1, nullptr);
        // CLOCK_BOOTTIME and CLOCK_MONOTONIC differ by the time spent suspended.
        return ticks * 1e3 / static_cast<double>(sysconf(_SC_CLK_TCK)) -
               (Ms(CLOCK_BOOTTIME) - Ms(CLOCK_MONOTONIC));
    }

    std::FILE* out_ = nullptr;
    double processStart_ = ProcessStart();
    double startWall_ = 0, startCpu_ = 0;
};

}  // namespace

struct GameSession::Parts {
    Parts(const Options& options, std::ostream& out, std::ostream& errors)
        : data(DataDirectory::Open(options.dataDir, DataDirectoryEnvironment::FromProcess())),
          dataLock(data.folder()),
          store(data.databaseFile()),
          analytics(data.databaseFile()),
          engine(options.seed ? EngineOptions{*options.seed, true} : EngineOptions{}) {
        Log& log = engine.log();
        log.SetLevel(options.logLevel);
        saveStatus.SetWarningWriter([&log](const std::string& line) { log.Warning(line); });
        saveStatus.SetErrorWriter([&log](const std::string& line) { log.Error(line); });
        analytics.SetFailureReport([&log](const std::string& line) { log.Warning(line); });
        store.SetSaveStatus(&saveStatus);
        // The frame never waits for the disk: every commit runs on the writer's thread.
        store.CommitOn(writer);
        analytics.CommitOn(writer);
        if (store.foundEmpty())
            saveStatus.Warn("save file '" + store.file().string() +
                            "' was empty (0 bytes); it starts as a new save");

        // Baked glyphs and navigation meshes are kept between runs, apart from the save data.
        const std::optional<std::filesystem::path> cache =
            DefaultCacheFolder(std::getenv("XDG_CACHE_HOME"), std::getenv("HOME"));
        if (cache)
            SetGlyphCacheFolder(*cache / "glyphs",
                                [&log](const std::string& line) { log.Warning(line); });

        // The game scene is read on a worker from here on, while the window opens and the boot
        // screen plays; the boot's loader takes the read over. A recorded run reads it on this
        // thread when asked (the same frame every time), a level shell's run never needs it.
        const AssetRoot root =
            options.assets ? AssetRoot::At(*options.assets) : AssetRoot::Default();
        auto sceneManager = std::make_unique<SceneManager>(engine, root);
        RegisterAssetKinds(sceneManager->assets(), root);
        const bool readAhead = !options.record && !options.replay && !options.scene;
        // A few more threads read its materials meanwhile; their pictures are decoded later, on
        // the asset library's threads, those the start panel shows first.
        if (readAhead) {
            sceneManager->Prefetch("Game");
            warmers = LoadMaterialsAhead(sceneManager->assets(), root);
        }

        // The two faces (read, and their glyphs from the cache or baked) meanwhile too, until
        // their first use: the boot screen's first frame would wait for them, and headless the
        // game scene's first frame, for its text in the world.
        auto faces = std::async(std::launch::async, [] {
            return std::pair(LoadFont(FindFontFile(Renderer::kDefaultFontFile)),
                             LoadFont(FindFontFile(Renderer::kBoldFontFile)));
        });

        DeviceOptions deviceOptions;
        deviceOptions.headless = options.headless;
        deviceOptions.msaaSamples = options.antialias;
        deviceOptions.width = options.windowWidth;
        deviceOptions.height = options.windowHeight;
        if (options.unpaced) {
            deviceOptions.vsync = false;
            deviceOptions.limitFrameRate = false;
        }
        // A play script steps fixed game time in a window too, so a slow machine plays it the
        // same as a fast one (its waits and limits are in game time); recordings and their
        // replays step the same way, whatever the frame rate.
        deviceOptions.fixedDelta = WindowFrameStep(options);
        // A script stands for the player: it says itself when the window loses them. A recording
        // keeps the inputs only, so a pause from the window's focus would not replay (Escape
        // still pauses: it is a key).
        deviceOptions.reportFocus = !options.play && !options.record && !options.replay;
        device = CreateDevice(deviceOptions, engine.log());

        engine.EmplaceSystem<TweenSystem>(engine);
        engine.EmplaceSystem<PhysicsWorld>();
        auto& navigation = engine.EmplaceSystem<NavigationSystem>(engine);
        if (cache)
            navigation.SetCacheFolder(*cache / "navmesh");
        auto& input = engine.EmplaceSystem<InputSystem>();
        engine.EmplaceSystem<UiSystem>();
        Audio& audio = engine.EmplaceSystem<Audio>();
        if (options.mute)
            audio.SilenceRun();
        // The GLES renderer in a window, the null one headless: the same scene runs under both.
        renderer = &device->Attach(engine);
        renderer->SetFacesAhead(std::move(faces));
        if (const auto* gles = dynamic_cast<const GlesRenderer*>(renderer))
            engine.log().Info(gles->description() + ", " + std::to_string(gles->samples()) +
                              " samples per pixel");

        engine.log().Debug("assets: " + root.dir.string());
        scenes = &engine.AddSystem(std::move(sceneManager));
        // A recorded run and its replay must reach every step in the same frame: no work on
        // other threads whose end depends on the machine.
        if (options.record || options.replay) {
            scenes->SetLoadOnCallingThread(true);
            navigation.SetBuildOnCallingThread(true);
        }
        // Bad data is refused before anything starts, with the file, object and field named:
        // the game scene's by the read ahead, before the boot screen lets it start.
        const std::vector<std::string> checked = readAhead
                                                     ? std::vector<std::string>{kBootScene}
                                                     : std::vector<std::string>{kBootScene, "Game"};
        if (CheckScenes(scenes->assets(), checked, errors) != 0)
            return;
        // Level shell: a named first scene, and the frame-rate overlay.
        const std::string firstScene = options.scene.value_or(kBootScene);
        if (options.scene && CheckScenes(scenes->assets(), {firstScene}, errors) != 0)
            return;
        if (options.fps)
            engine.EmplaceSystem<FpsOverlay>(*scenes);
        pause = &engine.EmplaceSystem<PauseSystem>(engine, *scenes);
        if (options.watch)
            engine.EmplaceSystem<HotReload>(engine, *scenes);
        // In every window, hidden until F1 (or --inspect).
        if (auto* window = dynamic_cast<SdlDevice*>(device.get()))
            engine.EmplaceSystem<InspectorSystem>(engine, *window, *renderer, *scenes,
                                                  options.inspect);
        else if (options.inspect)
            engine.log().Warning("--inspect needs a window; a headless run has none");

        di::Container& project = scenes->projectContainer();
        // The game reaches every service through its Construct, from here.
        project.BindInstance<KeyValueStore>(store);
        project.BindInstance<AnalyticsService>(analytics);
        project.BindInstance<SaveStatus>(saveStatus);
        project.BindInstance<AttributionService>(attribution);
        project.BindInstance<SocialNetworkService>(social);
        project.BindInstance<Haptics>(haptics);
        project.BindInstance<Audio>(audio);
        BootstrapInstaller{}.InstallBindings(project);

        if (options.play) {
            runner = &engine.EmplaceSystem<PlayRunner>(engine, *scenes, input,
                                                       LoadPlayScript(*options.play), out);
            // Without one the runner fails the script's screenshot lines as headless.
            if (renderer->drawsPixels())
                runner->SetScreenshotWriter([this](const std::string& file) { Capture(file); });
        }
        // The bot, when asked for: headless it plays N levels as fast as it goes; in a window it
        // is the attract mode, handing over at the player's first touch.
        if (options.autoplay) {
            AutoPlayOptions botOptions;
            botOptions.levels = options.levels;
            botOptions.seed = options.seed.value_or(1);
            botOptions.attract = device->hasWindow();
            bot = &engine.EmplaceSystem<AutoPlayer>(engine, *scenes, input, botOptions);
            AddGameStrategies(*bot, botOptions.rightDecisions);
        }
        if (options.replay) {
            replayer =
                &engine.EmplaceSystem<RunReplayer>(engine, input, ReadRecording(*options.replay));
            // Replayed anyway: the first differing frame is what a designer wants to see.
            const RecordingHeader& recorded = replayer->recording().header;
            if (recorded.assetsHash != HashAssetTree(root.dir))
                errors << "replay: the assets differ from the recording's; the run may differ\n";
            if (recorded.version != BuildVersion())
                errors << "replay: recorded by version " << recorded.version << "\n";
        }
        if (options.record)
            recorder = &engine.EmplaceSystem<RunRecorder>(
                engine, input, *options.record,
                MakeRecordingHeader(options, options.seed.value_or(0), root, engine.screen(),
                                    store));
        scenes->LoadScene(firstScene);
        ready = true;
    }

    // The glyphs this run baked are kept for the next (the interface's ticks and symbols).
    // Fonts made after the session must not warn into its log.
    ~Parts() {
        if (renderer)
            renderer->KeepNewGlyphs();
        SetGlyphCacheFolder(std::nullopt);
    }

    void Capture(const std::string& file) {
        CaptureNextFrameToPng(engine, *renderer, file, [this](bool written) {
            if (!written)
                screenshotFailed = true;
        });
    }

    // Goes after the store and the analytics, which wait for their commits on it as they go.
    SaveWriter writer;
    DataDirectory data;
    // Held to the end: a second copy of the game on this folder would split the wallet.
    DataDirectoryLock dataLock;
    KeyValueStore store;
    StoredAnalytics analytics;
    SaveStatus saveStatus;
    AttributionService attribution;
    SocialNetworkService social;
    Haptics haptics;
    // Declared before the engine so that it goes after it: the renderer needs the device's GL
    // context to the end.
    std::unique_ptr<Device> device;
    Engine engine;
    Renderer* renderer = nullptr;
    SceneManager* scenes = nullptr;
    PlayRunner* runner = nullptr;
    AutoPlayer* bot = nullptr;
    PauseSystem* pause = nullptr;
    RunRecorder* recorder = nullptr;
    RunReplayer* replayer = nullptr;
    bool ready = false;
    bool screenshotFailed = false;
    // The threads reading materials ahead; last, so that they are joined before anything they
    // load into goes.
    std::vector<std::jthread> warmers;
};

GameSession::GameSession(const Options& options, std::ostream& out, std::ostream& errors)
    : parts_(std::make_unique<Parts>(options, out, errors)) {}

GameSession::~GameSession() = default;

bool GameSession::ready() const {
    return parts_->ready;
}

Engine& GameSession::engine() {
    return parts_->engine;
}

Device& GameSession::device() {
    return *parts_->device;
}

SceneManager& GameSession::scenes() {
    return *parts_->scenes;
}

PlayRunner* GameSession::runner() {
    return parts_->runner;
}

AutoPlayer* GameSession::bot() {
    return parts_->bot;
}

PauseSystem& GameSession::pause() {
    return *parts_->pause;
}

RunRecorder* GameSession::recorder() {
    return parts_->recorder;
}

RunReplayer* GameSession::replayer() {
    return parts_->replayer;
}

const SaveStatus& GameSession::saveStatus() const {
    return parts_->saveStatus;
}

bool GameSession::Frame() {
    if (parts_->device->RunFrames(parts_->engine, 1) == 0)
        return false;
    // What the writer has committed or failed to reaches the game between frames.
    parts_->writer.Deliver();
    // A commit that waits for a file another program has locked, or a retry the save panel
    // waits on, takes as long in game time as a player would see: headless frames keep the pace
    // of real time meanwhile. A slow disk makes a retry's commit take longer than many frames.
    if (!parts_->device->hasWindow() &&
        (Database::SomeoneWaitsForALock() || parts_->saveStatus.retrying()))
        std::this_thread::sleep_for(std::chrono::microseconds(16667));
    // Headless frames take no real time; a scene read on another thread does. Waiting for the
    // read keeps a load from looking slow in game time, however slow the machine.
    if (!parts_->device->hasWindow())
        parts_->scenes->FinishReading();
    return true;
}

void GameSession::FlushSaves() {
    parts_->writer.Flush();
    // What failed before gets one more try: the run may have outlived the problem.
    if (parts_->saveStatus.hasProblem()) {
        parts_->saveStatus.Retry();
        parts_->writer.Flush();
    }
}

void GameSession::CaptureNextFrame(const std::string& file) {
    parts_->Capture(file);
}

bool GameSession::screenshotFailed() const {
    return parts_->screenshotFailed;
}

namespace {

void CheckLevelList(const AssetRoot& root, const std::string& file, const LevelLoader& levels,
                    const std::function<void(const std::string&)>& report) {
    std::error_code ec;
    if (levels.NameScene.empty())
        report(root.Display(file) + ": NameScene: the list names no scene");
    for (std::size_t i = 0; i < levels.NameScene.size(); ++i) {
        const std::string& scene = levels.NameScene[i];
        const std::string where = root.Display(file) + ": NameScene[" + std::to_string(i) + "]: ";
        if (!IsSafeName(scene))
            report(where + "\"" + scene + "\" is not a scene name");
        else if (!std::filesystem::is_regular_file(root.File(AssetRoot::ScenePath(scene)), ec))
            report(where + "no scene \"" + scene + "\" (no file " +
                   root.Display(AssetRoot::ScenePath(scene)) + ")");
    }
}

long long ReadCount(GameSession& session, const std::string& path) {
    try {
        const PlayValue value = ReadPlayPath(session.engine(), session.scenes(), path);
        if (const auto* n = std::get_if<long long>(&value.value))
            return *n;
    } catch (const std::exception&) {
    }
    return -1;
}

// The recording's last line, or the replay's verdict; false when the replay differed.
bool EndRecordingOrReplay(GameSession& session) {
    const long long money = ReadCount(session, "Wallet.Money");
    const long long levels = ReadCount(session, "LevelCounter.CompletedLevels");
    if (RunRecorder* recorder = session.recorder())
        recorder->Finish(money, levels);
    RunReplayer* replayer = session.replayer();
    if (!replayer)
        return true;
    Scene* scene = session.engine().activeScene();
    const std::uint64_t hash = scene ? CombineHashes(HashSceneState(*scene)) : 0;
    std::cout << "replay: frame " << RecordedFrame(session.engine()) << "; money " << money
              << "; levels " << levels << "; state " << HashToHex(hash) << std::endl;
    ReplayResult result = replayer->result();
    const auto& end = replayer->recording().end;
    if (result.matched && !replayer->finished())
        result = {false, "stopped at frame " + std::to_string(RecordedFrame(session.engine())) +
                             " before the recording's last frame " +
                             std::to_string(replayer->recording().lastFrame)};
    if (result.matched && end &&
        (end->hash != hash || end->money != money || end->levels != levels))
        result = {false, "frame " + std::to_string(end->frame) +
                             ": the end differs from the recording's (money " +
                             std::to_string(end->money) + ", levels " +
                             std::to_string(end->levels) + ", state " + HashToHex(end->hash) + ")"};
    if (!result.matched) {
        std::cout << "replay: differs at " << result.mismatch << std::endl;
        return false;
    }
    std::cout << "replay: same as the recording" << std::endl;
    return true;
}

}  // namespace

int CheckContent(const Options& options, std::ostream& out) {
    const AssetRoot root = options.assets ? AssetRoot::At(*options.assets) : AssetRoot::Default();
    std::error_code ec;
    if (!std::filesystem::is_directory(root.dir, ec)) {
        out << root.display << ": not a folder of assets\n";
        return 1;
    }
    AssetLibrary assets(root);
    RegisterAssetKinds(assets, root);
    int problems = 0;
    auto report = [&](const std::string& what) {
        out << what << "\n";
        ++problems;
    };
    // Every file, in a fixed order, so that two runs print the same lines.
    std::vector<std::string> files;
    for (auto it = std::filesystem::recursive_directory_iterator(root.dir, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        if (it->is_regular_file(ec))
            files.push_back(std::filesystem::relative(it->path(), root.dir, ec).generic_string());
    std::sort(files.begin(), files.end());
    auto stem = [](const std::string& file, std::string_view suffix) {
        const std::string name = std::filesystem::path(file).filename().string();
        return name.substr(0, name.size() - suffix.size());
    };
    // Assets first, then templates, then scenes: a broken asset is reported once, as itself,
    // and not again by every scene that uses it.
    std::vector<std::string> failedAssets;
    auto reportedBefore = [&](const std::string& message) {
        for (const std::string& asset : failedAssets)
            if (message.find("cannot load asset \"" + asset + "\"") != std::string::npos)
                return true;
        return false;
    };
    auto checkAsset = [&](const std::string& file) {
        if (file.ends_with(".animator.json"))
            assets.Load<AnimatorController>(file);
        else if (file.ends_with(".clip.json"))
            assets.Load<AnimationClip>(file);
        else if (file.ends_with(".material.json"))
            assets.Load<Material>(file);
        else if (file.ends_with(".mesh.json"))
            assets.Load<Mesh>(file);
        else if (file.ends_with(".png"))
            assets.Load<Texture>(file);
        else if (file.ends_with(".wav"))
            assets.Load<Sound>(file);
        else if (file.ends_with(".levels.json"))
            CheckLevelList(root, file, *assets.Load<LevelLoader>(file), report);
    };
    std::vector<std::string> assetFiles, templateFiles, sceneFiles;
    for (const std::string& file : files) {
        if (file.starts_with("templates/") && file.ends_with(".template.json"))
            templateFiles.push_back(file);
        else if (file.starts_with("scenes/") && file.ends_with(".scene.json"))
            sceneFiles.push_back(file);
        else if (file.starts_with("scenes/") || file.starts_with("templates/"))
            // Found by nothing: a scene or template misnamed is one the game never reads.
            report(root.Display(file) + ": not a " +
                   (file.starts_with("scenes/") ? "scene (NAME.scene.json)"
                                                : "template (NAME.template.json)"));
        else
            assetFiles.push_back(file);
    }
    for (const std::string& file : assetFiles) {
        try {
            checkAsset(file);
        } catch (const std::exception& e) {
            failedAssets.push_back(file);
            report(e.what());
        }
    }
    auto checkRead = [&](const std::function<void()>& read) {
        try {
            read();
        } catch (const std::exception& e) {
            if (!reportedBefore(e.what()))
                report(e.what());
        }
    };
    // A template is judged where it is placed: what it leaves to its placement (a reference
    // into the scene, an override) is no fault of its own. One placed nowhere, or only by
    // templates that nothing reaches (a cycle), is read alone, also when no scene lists it yet.
    std::map<std::string, std::vector<std::string>> places;  // file -> templates it places
    for (const auto* list : {&sceneFiles, &templateFiles})
        for (const std::string& file : *list) {
            try {
                places[file] = PlacedTemplates(
                    nlohmann::json::parse(ReadTextFile(root.File(file), root.Display(file))));
            } catch (const std::exception&) {
                // Reported by its own read below.
            }
        }
    std::set<std::string> placedSomewhere, reached;
    for (const auto& [file, placed] : places)
        placedSomewhere.insert(placed.begin(), placed.end());
    std::vector<std::string> pending;
    for (const std::string& file : sceneFiles)
        pending.push_back(file);
    for (const std::string& file : templateFiles)
        if (!placedSomewhere.contains(stem(file, ".template.json")))
            pending.push_back(file);
    while (!pending.empty()) {
        const std::string file = pending.back();
        pending.pop_back();
        for (const std::string& name : places[file])
            if (reached.insert(name).second)
                pending.push_back(AssetRoot::TemplatePath(name));
    }
    for (const std::string& file : templateFiles)
        if (!reached.contains(stem(file, ".template.json")))
            checkRead([&] {
                const std::string name = stem(file, ".template.json");
                const nlohmann::json scene = {{"name", name},
                                              {"templates", nlohmann::json::array({name})},
                                              {"objects", nlohmann::json::array()}};
                ReadSceneText(assets, name, scene.dump());
            });
    // A scene brings its templates and every asset they name.
    for (const std::string& file : sceneFiles)
        checkRead([&] { ReadScene(assets, stem(file, ".scene.json")); });
    for (const char* scene : {kBootScene, "Game", PauseSystem::kSceneName})
        if (!std::filesystem::is_regular_file(root.File(AssetRoot::ScenePath(scene)), ec))
            report(root.Display(AssetRoot::ScenePath(scene)) + ": missing (the game needs it)");
    if (problems > 0)
        out << "check: " << problems << (problems == 1 ? " problem" : " problems") << " in "
            << root.display << "\n";
    else
        out << "check: " << files.size() << " files in " << root.display << ", no problems\n";
    return problems > 0 ? 1 : 0;
}

int RunGame(const Options& given) {
    std::signal(SIGINT, RequestStop);
    std::signal(SIGTERM, RequestStop);
    if (given.screenshot && given.headless) {
        std::cerr << "teller: --screenshot needs a window; a headless run draws nothing\n";
        return 1;
    }
    Options options = given;
    std::optional<std::filesystem::path> replayFolder;
    try {
        // A recording names the seed it ran with, so that its replay draws the same chances.
        if (options.record && !options.seed)
            options.seed = std::random_device{}();
        if (options.replay) {
            options = ReplayOptions(options, ReadRecording(*options.replay));
            replayFolder = *options.dataDir;
        }
    } catch (const std::exception& e) {
        std::cerr << "teller: " << e.what() << "\n";
        return 1;
    }
    // The replay's own save folder goes with the run.
    struct RemoveFolder {
        std::optional<std::filesystem::path>& folder;
        ~RemoveFolder() {
            std::error_code ignored;
            if (folder)
                std::filesystem::remove_all(*folder, ignored);
        }
    } removeReplayFolder{replayFolder};
    // A script that cannot be read or parsed is refused before anything starts, in the
    // runner's words ("play: line N: ...").
    if (options.play) {
        try {
            LoadPlayScript(*options.play);
        } catch (const std::runtime_error& e) {
            std::cout << "play: " << e.what() << std::endl;
            return 1;
        }
    }
    try {
        FrameTrace trace;
        trace.Begin();
        GameSession session(options, std::cout, std::cerr);
        trace.End("setup", "");
        if (!session.ready())
            return 1;
        if (options.screenshot && !session.device().hasWindow()) {
            std::cerr << "teller: --screenshot needs a window, and none could be opened\n";
            return 1;
        }
        PlayRunner* runner = session.runner();
        AutoPlayer* bot = session.bot();
        Engine& engine = session.engine();
        const bool headless = !session.device().hasWindow();
        bool screenshotRequested = false;
        bool failureShown = false;
        for (long long frame = 0;; ++frame) {
            if (stopSignal || session.device().quitRequested())
                break;
            if (options.frames && frame >= *options.frames)
                break;
            if (runner && runner->finished())
                break;
            if (bot && bot->finished())
                break;
            if (session.replayer() && session.replayer()->finished())
                break;
            // Errors the game cannot go past: a scene that cannot be loaded or wired leaves the
            // boot screen up for ever; headless, nobody is there to retry a save or to notice a
            // sequence that died.
            if (!session.scenes().firstFailure().empty() && !failureShown) {
                std::cerr << "teller: " << session.scenes().firstFailure() << "\n";
                // In a window the player reads why the game stopped, and closes it.
                Device& device = session.device();
                if (headless || !session.pause().ShowError(session.scenes().firstFailure(),
                                                           [&device] { device.RequestQuit(); }))
                    return 1;
                failureShown = true;
            }
            if (headless && engine.unobservedErrors() > 0) {
                std::cerr << "teller: stopped: a game sequence ended with an error (see the log)\n";
                return 1;
            }
            // A save file swapped under the game: every later write would be lost.
            if (headless && session.saveStatus().fileChanged()) {
                std::cerr << "teller: stopped: " << session.saveStatus().message() << "\n";
                return 1;
            }
            if (headless && !runner && !bot && session.saveStatus().hasProblem()) {
                std::cerr << "teller: stopped: " << session.saveStatus().message() << "\n";
                return 1;
            }
            if (options.screenshot && options.frames && frame + 1 == *options.frames) {
                session.CaptureNextFrame(*options.screenshot);
                screenshotRequested = true;
            }
            // A window runs at the display's rate with real time; headless steps 1/60 s.
            trace.Begin();
            const bool ran = session.Frame();
            if (trace.on())
                trace.End("frame", session.scenes().activeSceneName());
            if (!ran)
                break;
        }
        // Whatever way the run ends, everything written is committed first. The shell's
        // convention for a run ended by a signal is 128 + its number.
        session.FlushSaves();
        if (const int signal = stopSignal) {
            std::cerr << "teller: stopped by " << (signal == SIGINT ? "SIGINT" : "SIGTERM");
            if (session.saveStatus().hasProblem())
                std::cerr << "; " << session.saveStatus().message() << "\n";
            else
                std::cerr << "; progress is saved\n";
            return 128 + signal;
        }
        // Stopped early (a script that ended, a closed window): the shot is of one more frame.
        if (options.screenshot && !screenshotRequested) {
            session.CaptureNextFrame(*options.screenshot);
            if (!session.Frame()) {
                std::cerr << "teller: the window closed before the screenshot was taken\n";
                return 1;
            }
        }
        if (!EndRecordingOrReplay(session))
            return 1;
        if (session.screenshotFailed()) {
            std::cerr << "teller: a screenshot could not be written\n";
            return 1;
        }
        if (failureShown)
            return 1;
        if (bot) {
            std::cout << bot->Summary() << std::endl;
            if (bot->failed() || (!bot->finished() && headless))
                return 1;
        }
        if (engine.unobservedErrors() > 0) {
            std::cerr << "teller: a game sequence ended with an error (see the log)\n";
            return 1;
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
