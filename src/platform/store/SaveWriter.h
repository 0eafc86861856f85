#pragma once
// SaveWriter: the thread that commits the save file's writes, so that a frame never waits for
// the disk.
//
//   SaveWriter writer;
//   store.CommitOn(writer);        // the store's commits run on the writer's thread from now on
//   analytics.CommitOn(writer);
//   writer.Deliver();              // once a frame: the commits' outcomes reach the main thread
//   writer.Flush();                // at exit: every queued commit done, its outcome delivered
//
// Jobs run one at a time in the order they were posted, so the file's connections never wait
// for each other's write lock. A job's outcome is a reply that runs on the main thread, in
// Deliver() or Flush(), never on the writer's own thread: only the main thread touches the
// game's state.
//
// A job starts as soon as the one before it ends; nothing waits to gather more writes (a client
// gathers what comes in while its commit runs into its next one), so a write is on disk within
// two commits unless the file is locked or the disk fails.
//
// A job that throws something other than what it catches itself has its exception rethrown on
// the main thread by the next Deliver().
//
// A client whose writes gather while a commit runs keeps them in a SaveWriter::Coalesced batch:
//
//   pending_.PostOn(writer, this, [this] { CommitPending(); });
//   pending_.Add([&](Batch& batch) { batch.Then(std::move(write)); });  // posts unless scheduled
//   Batch batch = pending_.Take();     // in CommitPending, on the writer's thread

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace teller {

class SaveWriter {
public:
    using Job = std::function<void()>;

    SaveWriter();
    // Runs every job still queued, then ends the thread. Replies not yet delivered are dropped:
    // their owners may be gone already.
    ~SaveWriter();
    SaveWriter(const SaveWriter&) = delete;
    SaveWriter& operator=(const SaveWriter&) = delete;

    // Any thread. `owner` tags the job and its replies (see Forget).
    void Post(const void* owner, Job job);
    // From a job, on the writer's thread: `reply` runs on the main thread at the next Deliver.
    void Reply(const void* owner, Job reply);

    // Main thread: runs the replies that have arrived, in order.
    void Deliver();
    // Main thread: returns once every job posted so far has run.
    void WaitIdle();
    // WaitIdle, then Deliver.
    void Flush();
    // Main thread, when `owner` goes: waits for its jobs, drops its undelivered replies.
    void Forget(const void* owner);

    // Jobs run since start (for tests and measurements).
    std::uint64_t jobsRun() const { return jobsRun_.load(); }

    template <class Batch>
    class Coalesced;

private:
    struct Entry {
        const void* owner;
        Job job;
    };
    void Run();

    mutable std::mutex mutex_;
    std::condition_variable work_;
    std::condition_variable idle_;
    std::deque<Entry> jobs_;
    std::vector<Entry> replies_;
    bool running_ = false;
    bool stop_ = false;
    std::atomic<std::uint64_t> jobsRun_{0};
    std::thread thread_;
};

// Writes that wait in one batch for the writer, with at most one commit job posted for them. The
// flag that says a job is on its way is cleared by the Take that empties the batch, under the
// same lock: a write added after the job took the batch always posts the next job, and one
// added before it is always in what the job took.
template <class Batch>
class SaveWriter::Coalesced {
public:
    // Main thread, before the first Add: `commit` goes to `writer` as `owner`'s job, and starts
    // with Take().
    void PostOn(SaveWriter& writer, const void* owner, Job commit) {
        writer_ = &writer;
        owner_ = owner;
        commit_ = std::move(commit);
    }

    // `merge(batch)` under the lock, then the commit is posted unless one is on its way already.
    template <class Merge>
    void Add(Merge&& merge) {
        bool post = false;
        {
            const std::lock_guard lock(mutex_);
            std::forward<Merge>(merge)(batch_);
            post = !std::exchange(scheduled_, true);
        }
        if (post)
            writer_->Post(owner_, commit_);
    }
    // A commit of whatever waits, also of nothing (a retry after a failure).
    void Schedule() {
        Add([](Batch&) {});
    }

    // In the commit job: everything that waits, leaving the batch empty.
    Batch Take() {
        const std::lock_guard lock(mutex_);
        scheduled_ = false;
        return std::exchange(batch_, Batch{});
    }
    // In the commit job: `update(batch)` under the lock, posting nothing (a failed commit puts
    // its batch back for the next one).
    template <class Update>
    void Change(Update&& update) {
        const std::lock_guard lock(mutex_);
        std::forward<Update>(update)(batch_);
    }

private:
    SaveWriter* writer_ = nullptr;
    const void* owner_ = nullptr;
    Job commit_;
    std::mutex mutex_;
    Batch batch_;
    bool scheduled_ = false;
};

}  // namespace teller
