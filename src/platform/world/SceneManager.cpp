/*
 * Loads scenes in two halves: a read that can run on a worker thread and an activation on the main
 * thread at the end of a frame. StartRead fills an operation and sets prepared_; OnEndOfFrame then
 * takes the operations in the order they were asked for, and Activate builds, wires and swaps in
 * the scene. Worker and main thread share only the operation, whose result_ and error_ belong to
 * the worker until prepared_ is set.
 */
#include "platform/world/SceneManager.h"

#include <algorithm>
#include <ostream>

#include "platform/di/Installer.h"
#include "platform/runtime/Awaiters.h"

namespace teller {

// The worker notices abandon_ at its next progress report and gives up there, so the join lasts
// until then at most. A std::thread destroyed while still joinable would end the program.
SceneLoadOperation::~SceneLoadOperation() {
    abandon_.store(true);
    if (worker_.joinable())
        worker_.join();
}

Task<> SceneLoadOperation::WaitAsync(CancellationToken token) {
    return Await(shared_from_this(), std::move(token));
}

Task<> SceneLoadOperation::Await(std::shared_ptr<SceneLoadOperation> self,
                                 CancellationToken token) {
    // `self` keeps the operation alive in this frame; the condition only borrows it.
    co_await WaitUntil(
        *self->scheduler_, [op = self.get()] { return op->isDone(); }, std::move(token));
    if (self->error_)
        std::rethrow_exception(self->error_);
}

SceneManager::SceneManager(Engine& engine, AssetRoot root)
    : engine_(engine), assets_(std::move(root)) {}

// Callers may hold operations longer than the manager lives, so their own destructors cannot be
// relied on here. The workers read through assets_ and must end before it is destroyed.
SceneManager::~SceneManager() {
    for (auto* ops : {&loading_, &prefetched_})
        for (auto& op : *ops) {
            op->abandon_.store(true);
            if (op->worker_.joinable())
                op->worker_.join();
        }
}

std::string SceneManager::activeSceneName() const {
    const Scene* scene = engine_.activeScene();
    return scene ? scene->name() : std::string();
}

std::shared_ptr<SceneLoadOperation> SceneManager::LoadSceneAsync(std::string name) {
    std::shared_ptr<SceneLoadOperation> op;
    const auto early = std::find_if(prefetched_.begin(), prefetched_.end(),
                                    [&name](const auto& p) { return p->name_ == name; });
    if (early != prefetched_.end()) {
        op = *early;
        // Taken off the prefetched list, so one early read serves one load and a second load of
        // the same name starts its own read.
        prefetched_.erase(early);
    } else {
        op = StartRead(std::move(name));
    }
    loading_.push_back(op);
    return op;
}

std::shared_ptr<SceneLoadOperation> SceneManager::Prefetch(std::string name) {
    if (loadInline_)
        return nullptr;
    for (const auto& early : prefetched_)
        if (early->name_ == name)
            return early;
    prefetched_.push_back(StartRead(std::move(name)));
    return prefetched_.back();
}

std::shared_ptr<SceneLoadOperation> SceneManager::StartRead(std::string name) {
    auto op = std::make_shared<SceneLoadOperation>();
    op->name_ = std::move(name);
    op->scheduler_ = &engine_.scheduler();
    // The worker gets a raw pointer, which stays valid because the destructor joins it. With a
    // shared pointer the last release could happen on the worker, which would then have to join
    // itself.
    SceneLoadOperation* raw = op.get();
    auto read = [this, raw] {
        bool ready = false;
        try {
            raw->result_ = ReadScene(assets_, raw->name_, [raw](float p) {
                if (raw->abandon_.load())
                    throw OperationCanceled();
                // 0.9 is kept for "prepared"; the value never goes back.
                p = std::min(p, 0.89f);
                float seen = raw->progress_.load();
                // A failed exchange reloads `seen`, so the loop ends once `p` is stored or a value
                // at least as high is there. After 0.475, a report of 0.3125 changes nothing.
                while (p > seen && !raw->progress_.compare_exchange_weak(seen, p)) {
                }
            });
            ready = true;
        } catch (...) {
            raw->error_ = std::current_exception();
        }
        raw->prepared_.store(true);
        // Only after prepared_, so whoever sees 0.9 can activate at the next end of frame.
        if (ready)
            raw->progress_.store(0.9f);
    };
    // An inline read is finished when StartRead returns and leaves worker_ without a thread, which
    // is why every join asks joinable() first.
    if (loadInline_)
        read();
    else
        op->worker_ = std::thread(read);
    return op;
}

Scene& SceneManager::LoadScene(std::string_view name) {
    return Activate(ReadScene(assets_, name));
}

Scene& SceneManager::Activate(PreparedScene prepared) {
    auto scene = std::make_unique<Scene>(prepared.name, &engine_);
    for (auto& root : prepared.roots)
        scene->Insert(std::move(root));
    for (auto& t : prepared.templates)
        scene->AddTemplate(std::move(t));
    // Declared after `scene`, so that when any other exception unwinds this function the container
    // goes before the scene it points to.
    auto container = std::make_unique<di::Container>(&project_, scene.get());
    try {
        for (const std::string& installer : prepared.installers)
            di::InstallerRegistry::Instance().Install(installer, *container);
        container->InjectScene();
    } catch (const di::WiringError& e) {
        // The new scene never started; drop it and its container, keep the active one.
        container.reset();
        scene.reset();
        throw di::WiringError(prepared.file + ": " + e.what());
    }
    // The old scene is torn down while its container still lives, since its components may use
    // their services on the way out.
    std::unique_ptr<di::Container> old = std::move(sceneContainer_);
    Scene& active = engine_.SetActiveScene(std::move(scene));
    sceneContainer_ = std::move(container);
    old.reset();
    // Awakened last, when sceneContainer_ already holds the new container, so a component that
    // asks the manager for it while starting gets the one of its own scene.
    active.AwakenAll();
    return active;
}

void SceneManager::Finish(SceneLoadOperation& op, std::exception_ptr error) {
    if (error) {
        op.error_ = error;
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            op.errorMessage_ = e.what();
        } catch (...) {
            op.errorMessage_ = "unknown error";
        }
        op.failed_.store(true);
        if (firstFailure_.empty())
            firstFailure_ = "loading scene \"" + op.name_ + "\" failed: " + op.errorMessage_;
        engine_.log().Error("loading scene \"" + op.name_ + "\" failed: " + op.errorMessage_);
    } else {
        op.progress_.store(1.0f);
    }
    // Set last: whoever sees isDone may then read the error and its message. A failed load keeps
    // the progress it had reached.
    op.done_.store(true);
}

const PreparedScene* SceneManager::readAhead() const {
    for (const auto* ops : {&loading_, &prefetched_})
        for (const auto& op : *ops)
            if (op->prepared_.load() && !op->error_)
                return &op->result_;
    return nullptr;
}

void SceneManager::FinishReading() {
    // Only joins; the scenes are still activated by OnEndOfFrame, and prefetched reads are not
    // waited for.
    for (auto& op : loading_)
        if (op->worker_.joinable())
            op->worker_.join();
}

void SceneManager::LoadSceneSingle(std::string name) {
    single_ = std::move(name);
}

void SceneManager::OnEndOfFrame(Engine&) {
    // Work a read left to later (a picture's decoding) fails as the read would have.
    while (const std::optional<std::string> failure = assets_.TakeDeferredFailure()) {
        if (firstFailure_.empty())
            firstFailure_ = *failure;
        engine_.log().Error(*failure);
    }
    if (single_) {
        const std::string name = std::move(*single_);
        // Cleared before the load, so a request made by the new scene while it awakens is kept for
        // the end of the next frame.
        single_.reset();
        try {
            LoadScene(name);
        } catch (const std::exception& e) {
            const std::string message = "loading scene \"" + name + "\" failed: " + e.what();
            if (firstFailure_.empty())
                firstFailure_ = message;
            engine_.log().Error(message);
        }
        return;
    }
    // One scene switch per frame, in the order the loads were asked for.
    while (!loading_.empty()) {
        // This copy keeps the operation alive after it is erased from the list. An unfinished or
        // held-back load at the front also holds up those behind it, even when they are ready.
        std::shared_ptr<SceneLoadOperation> op = loading_.front();
        if (!op->prepared_.load())
            return;
        if (op->worker_.joinable())
            op->worker_.join();
        if (op->error_) {
            loading_.erase(loading_.begin());
            Finish(*op, op->error_);
            // A failed read switched no scene, so the next load may still use this frame. It is
            // reported without waiting for activation to be allowed.
            continue;
        }
        if (!op->allow_.load())
            return;
        loading_.erase(loading_.begin());
        std::exception_ptr error;
        try {
            Activate(std::move(op->result_));
        } catch (...) {
            error = std::current_exception();
        }
        Finish(*op, error);
        return;
    }
}

int CheckScenes(AssetLibrary& assets, const std::vector<std::string>& sceneNames,
                std::ostream& errors) {
    try {
        // With what the reads left to later: a data check sees every picture decoded.
        assets.ReadAndFinish([&] {
            for (const std::string& name : sceneNames)
                ReadScene(assets, name);
        });
    } catch (const std::exception& e) {
        errors << e.what() << '\n';
        return 1;
    }
    return 0;
}

}  // namespace teller
