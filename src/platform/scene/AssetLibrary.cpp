/*
 * Loads assets by kind and path, shares what it has loaded with later askers, and runs postponed
 * parts of a load on two worker threads. Load finds the loader registered for the kind and lets
 * threads that ask for the same asset at once wait on a single load. A loader can hand work to
 * Defer and get back a function that hurries it, while ReadAndFinish completes what its reads
 * deferred before it returns. Failures of other deferred work wait for TakeDeferredFailure. mutex_
 * guards the tables of kinds and assets; the queue has its own mutex.
 */
#include "platform/scene/AssetLibrary.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <thread>

#include <sys/resource.h>
#include <unistd.h>

#include "platform/base/ThreadPriority.h"
#include "platform/reflect/Json.h"

namespace teller {

std::filesystem::path AssetSource::file() const {
    return library.root().File(path);
}

std::string AssetSource::displayFile() const {
    return library.root().Display(path);
}

std::string AssetSource::ReadText() const {
    return ReadTextFile(file(), displayFile());
}

nlohmann::json AssetSource::ReadJson() const {
    return ParseJson(ReadText(), displayFile());
}

// The deferred work and the state its threads share. It is held by shared pointer so that a hurry
// function can watch it weakly and notice that the library is gone.
struct AssetLibrary::DeferredQueue {
    struct Work {
        std::string path;
        std::function<void()> run;
        bool taken = false;  // under the queue's mutex, like everything below
        bool finished = false;
        bool collected = false;  // a ReadAndFinish reports its failure, not TakeDeferredFailure
        std::optional<std::string> failure;
    };

    std::mutex mutex;
    std::condition_variable changed;
    // Hurried work goes in soon, while later holds everything in the order it was deferred.
    // Hurrying does not remove the entry from later; the taken flag makes sure it runs once.
    std::deque<std::shared_ptr<Work>> soon, later;
    std::vector<std::string> failures;
    // failures.size(), read without the lock: the frame asks at its end every time, and must
    // not wait while a decoding thread of lower priority holds the lock and the core is busy.
    std::atomic<std::size_t> failureCount{0};
    // Counts work from Defer until its run has ended, so work that is running is included.
    int unfinished = 0;
    bool stopping = false;
    std::vector<std::thread> threads;  // started with the first deferred work

    // Takes the next work, the hurried first (and only those unless `any`); null when none.
    std::shared_ptr<Work> Next(bool any) {
        for (auto* queue : {&soon, &later}) {
            if (queue == &later && !any)
                break;
            // Entries already taken are dropped on the way. If A and B are deferred and B is
            // hurried, soon holds B and later holds A and B; B runs first, then A, and the second
            // B is discarded.
            while (!queue->empty()) {
                std::shared_ptr<Work> next = std::move(queue->front());
                queue->pop_front();
                if (!next->taken)
                    return next;  // a hurried one is queued twice
            }
        }
        return nullptr;
    }

    // Runs one work. The lock must be held on entry and is held again on return, but it is
    // released during the run so that other threads can queue and take work meanwhile.
    void Run(Work& work, std::unique_lock<std::mutex>& lock, const AssetRoot& root) {
        // Set before the lock is released, or another thread could take the same work.
        work.taken = true;
        // Moved out so that whatever the function captured is released when Run returns, even if a
        // collector still holds the work.
        const std::function<void()> run = std::move(work.run);
        lock.unlock();
        std::optional<std::string> failure;
        const std::string shown = "asset \"" + work.path + "\"";
        try {
            run();
        } catch (const DataError& e) {
            failure = "cannot load " + shown + ": " + e.what();
        } catch (const std::exception& e) {
            failure = "cannot load " + shown + ": " + root.Display(work.path) + ": " + e.what();
        }
        lock.lock();
        if (failure && !work.collected) {
            failures.push_back(*failure);
            failureCount.store(failures.size(), std::memory_order_release);
        }
        // The failure is stored before finished is set, under the same lock, so a waiter that sees
        // finished can read the outcome. All waiters are notified because the workers and
        // ReadAndFinish share one condition variable.
        work.failure = std::move(failure);
        work.finished = true;
        --unfinished;
        changed.notify_all();
    }
};

namespace {

// A nice value above the frame's threads: background decoding gives way to the frame.
constexpr int kBackgroundNice = 10;

// The deferred work that a ReadAndFinish on this thread collects, if one does.
thread_local std::vector<std::shared_ptr<void>>* tDeferredCollector = nullptr;

}  // namespace

std::function<void()> AssetSource::Defer(std::function<void()> work) const {
    return library.Defer(path, std::move(work));
}

AssetLibrary::AssetLibrary(AssetRoot root)
    : root_(std::move(root)), deferred_(std::make_shared<DeferredQueue>()) {}

// Work still queued is dropped, and work already running is waited for. The joins must come before
// the members go, since the threads use the queue and root_.
AssetLibrary::~AssetLibrary() {
    {
        // Setting stopping under the lock keeps a worker from missing the wake-up between testing
        // its condition and going to sleep.
        std::lock_guard lock(deferred_->mutex);
        deferred_->stopping = true;
        deferred_->soon.clear();
        deferred_->later.clear();
    }
    deferred_->changed.notify_all();
    for (std::thread& t : deferred_->threads)
        t.join();
}

// Queues work for the background and returns a function that moves it ahead of the rest. The
// threads are started by the first call, so a library that defers nothing has none.
std::function<void()> AssetLibrary::Defer(std::string path, std::function<void()> run) {
    auto work = std::make_shared<DeferredQueue::Work>();
    work->path = std::move(path);
    work->run = std::move(run);
    DeferredQueue& q = *deferred_;
    {
        std::lock_guard lock(q.mutex);
        q.later.push_back(work);
        ++q.unfinished;
        // Decided while the lock is held, before a worker can reach the work, because Run uses it
        // to choose where a failure is reported.
        work->collected = tDeferredCollector != nullptr;
        if (q.threads.empty()) {
            // One thread takes only the work someone waits for (hurried); the other, at a lower
            // priority, takes that first and then the rest, so that it uses the cores the
            // frame and the rasteriser leave idle.
            // Off the core of the thread that starts them, which they would share at first.
            const int parentCore = CurrentCore();
            for (const bool background : {false, true})
                q.threads.emplace_back([this, &q, background, parentCore] {
                    KeepOffCore(parentCore);
                    // On Linux a nice value set for a thread id applies to that thread alone, so
                    // the other threads keep theirs.
                    if (background)
                        setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), kBackgroundNice);
                    std::unique_lock lock(q.mutex);
                    while (true) {
                        // The first thread sleeps through ordinary work and wakes only for hurried
                        // work or the stop; the background one wakes for either queue.
                        q.changed.wait(lock, [&q, background] {
                            return q.stopping || !q.soon.empty() ||
                                   (background && !q.later.empty());
                        });
                        if (q.stopping)
                            return;
                        // Next returns null when the remaining entries had all been taken
                        // elsewhere, and the thread goes back to waiting.
                        if (const std::shared_ptr<DeferredQueue::Work> next = q.Next(background))
                            q.Run(*next, lock, root_);
                    }
                });
        }
    }
    if (tDeferredCollector)
        tDeferredCollector->push_back(work);
    q.changed.notify_all();
    // The weak pointers let the returned function outlive both the library and the work; it then
    // does nothing. It also does nothing once the work has been taken.
    return [queue = std::weak_ptr(deferred_), weak = std::weak_ptr(work)] {
        const std::shared_ptr<DeferredQueue> q = queue.lock();
        const std::shared_ptr<DeferredQueue::Work> hurried = weak.lock();
        if (!q || !hurried)
            return;
        std::lock_guard lock(q->mutex);
        if (hurried->taken || q->stopping)
            return;
        q->soon.push_back(hurried);
        q->changed.notify_all();
    };
}

// Runs the reads, then finishes the work they deferred on this thread, and throws the first
// failure in the order of deferral. Work that other threads defer meanwhile is not collected.
void AssetLibrary::ReadAndFinish(const std::function<void()>& reads) {
    std::vector<std::shared_ptr<void>> collected;
    // The outer collector is put back on both ways out, so nested calls each gather only their own
    // work.
    std::vector<std::shared_ptr<void>>* const outer = tDeferredCollector;
    tDeferredCollector = &collected;
    try {
        reads();
    } catch (...) {
        tDeferredCollector = outer;
        throw;
    }
    tDeferredCollector = outer;
    DeferredQueue& q = *deferred_;
    std::unique_lock lock(q.mutex);
    // The collector stores void pointers because the Work type is private to the library; only
    // Defer fills it, so the cast back is valid.
    for (const auto& any : collected) {
        auto& work = *static_cast<DeferredQueue::Work*>(any.get());
        // This thread takes its share rather than only waiting.
        if (!work.taken && !q.stopping)
            q.Run(work, lock, root_);
        // Returns at once if this thread has just run the work; otherwise a worker took it first
        // and its end is awaited.
        q.changed.wait(lock, [&work] { return work.finished; });
    }
    // Failures are looked at only after the whole list has finished, so no collected work is still
    // running when the caller receives the exception.
    for (const auto& any : collected)
        if (const auto& work = *static_cast<const DeferredQueue::Work*>(any.get()); work.failure)
            throw DataError({}, *work.failure);
}

// Hands out one failure per call, the oldest first, and nothing when there are none.
std::optional<std::string> AssetLibrary::TakeDeferredFailure() {
    if (deferred_->failureCount.load(std::memory_order_acquire) == 0)
        return std::nullopt;
    std::lock_guard lock(deferred_->mutex);
    // Looked at again under the lock, as another caller may have taken the last failure since the
    // count was read.
    if (deferred_->failures.empty())
        return std::nullopt;
    std::string first = std::move(deferred_->failures.front());
    deferred_->failures.erase(deferred_->failures.begin());
    deferred_->failureCount.store(deferred_->failures.size(), std::memory_order_release);
    return first;
}

int AssetLibrary::deferredCount() const {
    std::lock_guard lock(deferred_->mutex);
    return deferred_->unfinished;
}

void AssetLibrary::AddLoader(std::string_view kind, const std::type_info& type, Loader load,
                             Replace replace) {
    std::lock_guard lock(mutex_);
    // A later registration replaces an earlier one (a headless and a drawing renderer load the
    // same kinds differently).
    kinds_[std::string(kind)] = Kind{&type, std::move(load), std::move(replace)};
}

// Loads the file again and puts the new data into the existing objects, so holders of the shared
// pointer see it without asking again. Returns how many were replaced: one path can be loaded
// under several kinds, and kinds without a replace function are skipped.
int AssetLibrary::Reload(std::string_view path) {
    std::lock_guard lock(mutex_);
    int replaced = 0;
    for (auto& [key, value] : loaded_) {
        if (key.second != path)
            continue;
        const auto k = kinds_.find(key.first);
        if (k == kinds_.end() || !k->second.replace)
            continue;
        const AssetSource source{*this, std::string(path)};
        std::shared_ptr<void> fresh;
        // What the load leaves to later is done here too: a bad new file keeps the old data.
        ReadAndFinish([&] {
            try {
                fresh = k->second.load(source);
            } catch (const DataError& e) {
                throw DataError({}, "cannot load asset \"" + std::string(path) + "\": " + e.what());
            } catch (const std::exception& e) {
                throw DataError({}, "cannot load asset \"" + std::string(path) + "\": " + e.what());
            }
        });
        // Reached only when the load and its deferred work succeeded. The old object keeps its
        // address, and the fresh one is released at the end of this pass.
        k->second.replace(value.get(), fresh.get());
        ++replaced;
    }
    return replaced;
}

bool AssetLibrary::HasLoader(std::string_view kind) const {
    std::lock_guard lock(mutex_);
    return kinds_.find(kind) != kinds_.end();
}

// Returns the shared asset, loading it on first request. Concurrent requests for one kind and path
// produce one load: the first thread does the work and the others get its value or its error.
std::shared_ptr<void> AssetLibrary::Load(std::string_view kind, const std::type_info& type,
                                         std::string_view path) {
    const std::string shown = "asset \"" + std::string(path) + "\"";
    if (!IsSafeAssetPath(path))
        throw DataError({}, shown + ": not a path under the asset root");
    std::unique_lock lock(mutex_);
    auto k = kinds_.find(kind);
    if (k == kinds_.end())
        throw DataError({}, shown + ": no loader for asset kind \"" + std::string(kind) + "\"");
    // The result travels as a void pointer, so this comparison is what keeps a caller from
    // treating it as the wrong type.
    if (*k->second.type != type)
        throw DataError({}, shown + ": the loader of kind \"" + std::string(kind) +
                                "\" makes another type than the field holds");
    auto key = std::make_pair(std::string(kind), std::string(path));
    if (auto it = loaded_.find(key); it != loaded_.end())
        return it->second;
    if (auto it = loading_.find(key); it != loading_.end()) {
        // The future is copied and the lock released before waiting, because the loading thread
        // needs that lock to deliver its result.
        const auto result = it->second;
        lock.unlock();
        return result.get();  // the other thread's value, or its error
    }
    std::promise<std::shared_ptr<void>> promise;
    loading_.emplace(key, promise.get_future().share());
    // Copied because AddLoader may replace the entry once the lock is released. The loader runs
    // unlocked so that it can load further assets, as ReadReflectedAsset does.
    const Loader load = k->second.load;
    lock.unlock();

    std::shared_ptr<void> value;
    try {
        const AssetSource source{*this, std::string(path)};
        std::error_code ec;
        // With an error code the check does not throw; a path that cannot be examined is reported
        // as missing.
        if (!std::filesystem::is_regular_file(source.file(), ec))
            throw DataError({}, "missing " + shown + " (no file " + source.displayFile() + ")");
        try {
            value = load(source);
        } catch (const DataError& e) {
            throw DataError({}, "cannot load " + shown + ": " + e.what());
        } catch (const std::exception& e) {
            throw DataError({},
                            "cannot load " + shown + ": " + source.displayFile() + ": " + e.what());
        }
        if (!value)
            throw DataError({}, "cannot load " + shown + ": the loader made nothing");
    } catch (...) {
        // Not kept: the next asker tries again and gets its own error.
        lock.lock();
        loading_.erase(key);
        promise.set_exception(std::current_exception());
        throw;
    }
    lock.lock();
    // Both tables change under one lock, so another asker finds the asset in one or the other and
    // does not start a second load.
    loaded_.emplace(key, value);
    loading_.erase(key);
    promise.set_value(value);
    return value;
}

// Reads and parses the file anew on each call; nothing is kept, and mutex_ is not needed.
nlohmann::json AssetLibrary::ReadJson(std::string_view path) const {
    if (!IsSafeAssetPath(path))
        throw DataError({}, "\"" + std::string(path) + "\": not a path under the asset root");
    const std::string shown = root_.Display(path);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(root_.File(path), ec))
        throw DataError({}, "missing file \"" + std::string(path) + "\" (no file " + shown + ")");
    return ParseJson(ReadTextFile(root_.File(path), shown), shown);
}

// Drops only the library's own references. Assets still held elsewhere live on, but the next Load
// of the same path makes a separate object.
void AssetLibrary::Clear() {
    std::lock_guard lock(mutex_);
    loaded_.clear();
}

namespace {

// Reads an asset file's own fields: it may name other assets and curve files, not objects.
class AssetFileContext final : public FieldReadContext {
public:
    explicit AssetFileContext(AssetLibrary& library) : library_(library) {}
    void ReadRef(const nlohmann::json&, const RefField&, const DataLocation& where) override {
        throw DataError(where, "an asset file cannot refer to scene objects");
    }
    void ReadAsset(const nlohmann::json& value, const AssetField& field,
                   const DataLocation& where) override {
        if (!value.is_string())
            throw DataError(where, "expected an asset path, found " + JsonKindName(value) + " " +
                                       JsonSnippet(value));
        const auto& path = value.get_ref<const std::string&>();
        try {
            // Goes through the same library, so an asset named in several files is shared. A
            // failure is thrown again with the location of the field that named it, and the
            // handle's path is set only after success.
            field.handle->data = library_.Load(field.kind, *field.type, path);
        } catch (const DataError& e) {
            throw DataError(where, e.what());
        }
        field.handle->path = path;
    }
    nlohmann::json ReadCurveFile(const std::string& path, const DataLocation& where) override {
        try {
            return library_.ReadJson(path);
        } catch (const DataError& e) {
            throw DataError(where, e.what());
        }
    }

private:
    AssetLibrary& library_;
};

}  // namespace

// Parses the source file and fills the fields that reflect describes. Assets named inside are
// loaded along the way, so they are ready when this returns, apart from work their loaders
// deferred.
void AssetLibrary::ReadReflectedAsset(const AssetSource& source, const ReflectFn& reflect) {
    AssetFileContext context(source.library);
    ReadFields(source.ReadJson(), reflect, context, {source.displayFile(), {}, {}});
}

}  // namespace teller
