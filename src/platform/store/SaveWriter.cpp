/*
 * Runs queued jobs on one thread and hands their outcomes back to the main thread. Post fills
 * jobs_, Run takes them from the front, and a job's Reply waits in replies_ until Deliver. One
 * mutex guards both queues and the flags, and is released while a job or reply runs, so either may
 * call Post or Reply.
 */
#include "platform/store/SaveWriter.h"

#include <exception>
#include <utility>

namespace teller {

// thread_ is declared last, so the mutex, conditions and queues exist before Run uses them.
SaveWriter::SaveWriter() : thread_([this] { Run(); }) {}

SaveWriter::~SaveWriter() {
    {
        const std::lock_guard lock(mutex_);
        stop_ = true;
    }
    work_.notify_all();
    thread_.join();
}

void SaveWriter::Post(const void* owner, Job job) {
    {
        const std::lock_guard lock(mutex_);
        jobs_.push_back({owner, std::move(job)});
    }
    work_.notify_one();
}

void SaveWriter::Reply(const void* owner, Job reply) {
    const std::lock_guard lock(mutex_);
    replies_.push_back({owner, std::move(reply)});
}

void SaveWriter::Deliver() {
    std::vector<Entry> arrived;
    {
        const std::lock_guard lock(mutex_);
        if (replies_.empty())
            return;
        arrived.swap(replies_);
    }
    for (std::size_t i = 0; i < arrived.size(); ++i) {
        try {
            arrived[i].job();
        } catch (...) {
            // The rest go at the next Deliver, after the caller has seen this one.
            const std::lock_guard lock(mutex_);
            // Put in front of replies that came in meanwhile, to keep their order: if the second
            // of five throws, the last three go back.
            replies_.insert(replies_.begin(), std::make_move_iterator(arrived.begin() + i + 1),
                            std::make_move_iterator(arrived.end()));
            throw;
        }
    }
}

void SaveWriter::WaitIdle() {
    std::unique_lock lock(mutex_);
    // A running job has already left jobs_, so an empty queue alone does not mean idle.
    idle_.wait(lock, [this] { return jobs_.empty() && !running_; });
}

void SaveWriter::Flush() {
    WaitIdle();
    Deliver();
}

void SaveWriter::Forget(const void* owner) {
    // Waiting comes first, since a job still running could add a reply after the erase.
    WaitIdle();
    const std::lock_guard lock(mutex_);
    std::erase_if(replies_, [owner](const Entry& e) { return e.owner == owner; });
}

void SaveWriter::Run() {
    std::unique_lock lock(mutex_);
    while (true) {
        work_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
        if (jobs_.empty())
            return;  // stopping, and everything queued has run
        Entry entry = std::move(jobs_.front());
        jobs_.pop_front();
        running_ = true;
        lock.unlock();
        try {
            entry.job();
        } catch (...) {
            // Queued before running_ is cleared, so a Flush that waited for this job also delivers
            // its exception.
            Reply(entry.owner,
                  [error = std::current_exception()] { std::rethrow_exception(error); });
        }
        ++jobsRun_;
        lock.lock();
        running_ = false;
        if (jobs_.empty())
            idle_.notify_all();
    }
}

}  // namespace teller
