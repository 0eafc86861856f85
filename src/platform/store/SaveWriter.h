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

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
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

}  // namespace teller
