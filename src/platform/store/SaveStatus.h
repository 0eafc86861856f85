#pragma once
// SaveStatus: whether the player's progress is on disk, and what to do when it is not.
//
// A service that saves (the wallet, the level counter) catches the StoreError of a write that
// failed, keeps the value it meant to write, and reports it here with a retry:
//
//   try { store.SetInt("MONEY", target); committed = target; }
//   catch (const StoreError& e) { status.Failed("MONEY", e, [this] { SaveAgain(); }); }
//
// The game goes on meanwhile; the save panel shows `message()` ("Progress cannot be saved: ...")
// with a retry button that calls Retry(). A retry throws StoreError while it still cannot save;
// it stays pending then. A new failure under the same name replaces the older retry, since it
// carries the newer value.
//
// A write committed on a writer thread (KeyValueStore::CommitOn) fails later, on that thread;
// the store reports it here on the main thread with FailedInBackground. Its retry only asks the
// writer to try again and returns at once: the entry stays pending, `retrying()`, until the
// writer's answer arrives as Landed (then it is gone) or as another failure.
//
// A write refused because the save file was changed by another program (SaveFileChangedError)
// shows "The save file was changed by another program" instead; its retry writes again only once
// the path names the opened file again.
//
// Warnings about the save data (a value read and corrected) go to `log` when one is set.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/store/StoreError.h"

namespace teller {

class SaveStatus {
public:
    using Writer = std::function<void(const std::string& line)>;

    // The guarded form of a plain write: runs `write` and, when it throws StoreError, reports it
    // under `name` with `write` itself as the retry. True when it landed.
    bool Save(std::string_view name, const std::function<void()>& write);

    void Failed(std::string_view name, const StoreError& error, std::function<void()> retry);
    void FailedInBackground(std::string_view name, const StoreError& error,
                            std::function<void()> retry);
    // The writes reported under `name` are on disk now.
    void Landed(std::string_view name);
    bool hasProblem() const { return !pending_.empty(); }
    // A retry asked a writer thread to try again and its answer has not arrived yet.
    bool retrying() const;
    // A pending failure is that the save file was changed by another program: no retry helps
    // until the file is back, so a run with nobody there stops.
    bool fileChanged() const;
    // "Progress cannot be saved: <the first pending failure>", or empty.
    std::string message() const;
    // Runs every pending retry; true when nothing is pending any more (a background retry stays
    // pending until its answer arrives).
    bool Retry();
    // Failures reported since start, retried or not.
    int failures() const { return failures_; }

    void Warn(std::string_view line) const;
    void SetWarningWriter(Writer warn) { warn_ = std::move(warn); }
    void SetErrorWriter(Writer error) { error_ = std::move(error); }

private:
    struct Pending {
        std::string name;
        std::string what;
        std::function<void()> retry;
        bool fileChanged = false;
        bool background = false;
        bool retrying = false;
    };
    void Report(std::string_view name, const StoreError& error, std::function<void()> retry,
                bool background);
    std::vector<Pending> pending_;
    Writer warn_;
    Writer error_;
    int failures_ = 0;
};

}  // namespace teller
