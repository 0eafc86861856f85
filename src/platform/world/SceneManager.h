#pragma once
// SceneManager: loads scenes from their files and wires each one with its own container.
//
// The application adds it to the engine once, fills the project container (the parent of every
// scene container) with its installer, and loads the first scene:
//
//     auto& scenes = engine.EmplaceSystem<SceneManager>(engine, AssetRoot::Default());
//     BootstrapInstaller{}.InstallBindings(scenes.projectContainer());
//     scenes.LoadScene("Boot");
//
// LoadSceneAsync(name) reads and prepares the scene on a worker thread (files, objects, fields,
// templates, assets; no engine state) while its progress grows to 0.9. It then waits at 0.9
// until activation is allowed. At the end of the next frame after that, on the main thread and
// within that one frame: the new scene gets its objects and templates, its container (a child of
// the project container) is created and its installers run, every component of the scene is
// injected, the new scene replaces the active one, and its objects are enabled. Progress is then
// 1 and the operation is done.
//
// A failure (bad data while preparing, a wiring error while injecting) ends the operation with
// its message, logged and rethrown to whoever awaits it; the active scene stays as it was.
//
// Prefetch(name) starts that reading early, before the system joins an engine (while the window
// opens); the first LoadSceneAsync of that name takes the read over where it has got to.

#include <atomic>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/di/Container.h"
#include "platform/runtime/Engine.h"
#include "platform/runtime/Task.h"
#include "platform/scene/AssetLibrary.h"
#include "platform/world/SceneReader.h"

namespace teller {

class SceneLoadOperation : public std::enable_shared_from_this<SceneLoadOperation> {
public:
    ~SceneLoadOperation();

    const std::string& sceneName() const { return name_; }
    // 0 to 0.9 while preparing, 0.9 while activation is held back, 1 once the scene is active.
    float progress() const { return progress_.load(); }
    // The scene is active, or the load failed.
    bool isDone() const { return done_.load(); }
    // The worker is through: the scene is read, or its read failed (reported once it is loaded).
    bool isRead() const { return prepared_.load(); }
    bool failed() const { return failed_.load(); }
    // The failure's message (read once isDone).
    const std::string& error() const { return errorMessage_; }

    bool allowSceneActivation() const { return allow_.load(); }
    void SetAllowSceneActivation(bool allow) { allow_.store(allow); }

    // Completes when the operation is done; rethrows its failure.
    Task<> WaitAsync(CancellationToken token = {});

private:
    friend class SceneManager;
    static Task<> Await(std::shared_ptr<SceneLoadOperation> self, CancellationToken token);

    std::string name_;
    Scheduler* scheduler_ = nullptr;
    std::atomic<float> progress_{0};
    std::atomic<bool> allow_{false};
    std::atomic<bool> prepared_{false};  // the worker has finished, well or not
    std::atomic<bool> abandon_{false};
    std::atomic<bool> done_{false};
    std::atomic<bool> failed_{false};
    std::thread worker_;
    PreparedScene result_;
    std::exception_ptr error_;
    std::string errorMessage_;
};

class SceneManager : public EngineSystem {
public:
    explicit SceneManager(Engine& engine, AssetRoot root = AssetRoot::Default());
    ~SceneManager() override;

    // After every other system's end-of-frame work.
    int order() const override { return 1000; }

    const AssetRoot& assetRoot() const { return assets_.root(); }
    AssetLibrary& assets() { return assets_; }
    di::Container& projectContainer() { return project_; }
    // The active scene's container; null before the first scene is loaded.
    di::Container* sceneContainer() const { return sceneContainer_.get(); }
    // The active scene's name; empty when there is none.
    std::string activeSceneName() const;

    std::shared_ptr<SceneLoadOperation> LoadSceneAsync(std::string name);
    // Starts reading a scene on a worker thread for a LoadSceneAsync of the same name to come,
    // and returns that read (its progress). Nothing is reported until then: its failure is that
    // load's. Does nothing and returns null when loads are read on the calling thread; a name
    // prefetched already returns the read under way.
    std::shared_ptr<SceneLoadOperation> Prefetch(std::string name);
    // Reads scenes asked for with LoadSceneAsync at the call, on this thread, so that a run
    // reaches each step in the same frame every time (recordings and their replays).
    void SetLoadOnCallingThread(bool inline_) { loadInline_ = inline_; }
    // A scene is being read or waits for its activation.
    bool isLoading() const { return !loading_.empty(); }
    // The first scene that is read without error and waits for its activation (a prefetched one
    // too), for systems that get ready for it ahead: the renderer warms up for its drawing. Null
    // when there is none; valid until the next end of frame.
    const PreparedScene* readAhead() const;
    // Waits until every scene asked for with LoadSceneAsync is read (or its read failed), for
    // runs without real time to spend meanwhile (headless).
    void FinishReading();
    // The message of the first load that failed, or empty: a game whose scene cannot be loaded
    // or wired cannot go on, and its runner stops with this.
    const std::string& firstFailure() const { return firstFailure_; }
    // Reads and activates a scene now, on this thread. Throws DataError or di::WiringError and
    // then keeps the active scene.
    Scene& LoadScene(std::string_view name);
    // A single-scene load that is safe to ask for from inside the active scene (a button, a
    // component's operation): at the end of this frame the named scene is read and replaces the
    // active one as LoadScene does. Asked twice in one frame, the last name wins. A failure is
    // logged, keeps the active scene and is a failure as firstFailure reports it.
    void LoadSceneSingle(std::string name);

    void OnEndOfFrame(Engine& engine) override;

private:
    std::shared_ptr<SceneLoadOperation> StartRead(std::string name);
    Scene& Activate(PreparedScene prepared);
    void Finish(SceneLoadOperation& op, std::exception_ptr error);

    Engine& engine_;
    AssetLibrary assets_;
    di::Container project_;
    std::unique_ptr<di::Container> sceneContainer_;
    std::vector<std::shared_ptr<SceneLoadOperation>> loading_;
    std::vector<std::shared_ptr<SceneLoadOperation>> prefetched_;
    std::string firstFailure_;
    std::optional<std::string> single_;
    bool loadInline_ = false;
};

// Reads the named scenes (with their templates and assets) without activating them. Writes the
// first error to `errors` and returns 1, or returns 0: an exit code for a data check.
int CheckScenes(AssetLibrary& assets, const std::vector<std::string>& sceneNames,
                std::ostream& errors);

}  // namespace teller
