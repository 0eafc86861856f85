#pragma once
// KeyValueStore: the player's progress, integers by text key, kept in the save-data database.
//
//   KeyValueStore store(dataDirectory.databaseFile());
//   int money = store.GetInt("MONEY", 0);
//   store.SetInt("MONEY", money + 10);     // on disk when this returns
//
// Keys are compared byte for byte (case matters) and may hold any characters. Every write is
// committed before it returns, so a crash loses at most the write in progress.
//
// The game commits on a writer thread instead (CommitOn): the store then keeps every value in
// memory, a read sees a write at once, and the writes wait in one batch (the newest value of each
// key) that the writer commits in one transaction as soon as it is free. A kill at any moment
// leaves the file as of the last commit that landed, never part of one. A commit that fails keeps
// its batch under the newer writes, so the next commit or the retry carries it; its failure
// reaches SaveStatus on the main thread, at SaveWriter::Deliver, with a retry that only asks the
// writer to try again (its answer comes the same way). Nothing is reported as saved that the
// writer has not committed.
//
// The values live in the table prefs(key TEXT PRIMARY KEY, value INTEGER NOT NULL), created when
// absent. Opening a file that is not a database, is not Teller's (SaveFile), cannot be opened, or
// holds a prefs table of another shape throws StoreError naming the file, before anything is
// written to it; the store never starts over on top of data it does not understand.
//
// Values are 32-bit at this interface. A stored integer outside that range (written by something
// else) reads clamped to the nearest end; a stored value that is not an integer at all throws
// StoreError naming the key.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>

#include "platform/base/Event.h"
#include "platform/store/Database.h"
#include "platform/store/SaveWriter.h"

namespace teller {

class SaveStatus;

class KeyValueStore {
public:
    explicit KeyValueStore(std::filesystem::path databaseFile);
    // Waits for its commits on a writer (their outcomes are not delivered any more).
    ~KeyValueStore();
    KeyValueStore(const KeyValueStore&) = delete;
    KeyValueStore& operator=(const KeyValueStore&) = delete;

    const std::filesystem::path& file() const { return database_.file(); }
    // The file was there but empty (0 bytes): it was set up as a new save.
    bool foundEmpty() const { return database_.foundEmpty(); }

    // The value under `key`, or `defaultValue` when there is none.
    int GetInt(std::string_view key, int defaultValue = 0) const;
    void SetInt(std::string_view key, int value);
    bool HasKey(std::string_view key) const;
    // Every key with its value (values that are not integers are left out).
    std::map<std::string, int> Entries() const;
    // Removes every key (the game's money and level count included).
    void DeleteAll();

    // Where the game's plain writes report a failure (the save panel with its retry).
    void SetSaveStatus(SaveStatus* status) { status_ = status; }
    // The game's plain writes: like SetInt and DeleteAll, but with a save status set a failure is
    // reported there with a retry instead of thrown. True when the write landed (in the
    // background: when it was queued; a failure reaches the save status later).
    bool SaveInt(std::string_view key, int value);
    bool SaveDeleteAll();

    // From now on the writes are committed on `writer`'s thread (main thread; call once, before
    // the first write; `writer` outlives the store). The values are read into memory here.
    void CommitOn(SaveWriter& writer);
    bool commitsInBackground() const { return writer_ != nullptr; }
    // A background commit failed and none has landed since: what it carried waits for the next.
    bool failing() const { return failing_; }
    // The value under `key` as the file holds it, as far as the writer has confirmed (GetInt
    // when the commits are not in the background).
    int DurableInt(std::string_view key, int defaultValue = 0) const;
    // Writes the writer has not yet confirmed as committed.
    bool hasUnconfirmedWrites() const { return confirmed_ < queued_; }
    // Raised on the main thread when failing() changes (a commit failed, or one landed after a
    // failure).
    Event<> CommitStateChanged;

private:
    // The writes of the background mode that wait for the writer: the newest value of each key,
    // after a deletion of everything when `deleteAll`.
    struct Batch {
        bool deleteAll = false;
        std::map<std::string, int, std::less<>> values;
        std::uint64_t upTo = 0;  // the number of the last write it holds
        bool empty() const { return !deleteAll && values.empty(); }
        // Adds `later`'s writes over these.
        void Then(Batch&& later);
    };
    void Queue(Batch&& writes);
    void CommitPending();  // on the writer's thread
    void Apply(const Batch& batch);
    void Landed(const Batch& batch);
    void CommitFailed(const std::string& what, bool fileChanged);
    void RetryInBackground();

    Database database_;
    SaveStatus* status_ = nullptr;
    SaveWriter* writer_ = nullptr;
    // Background mode, main thread only: what reads see, and what the file holds.
    std::map<std::string, int, std::less<>> values_;
    std::map<std::string, int, std::less<>> durable_;
    std::set<std::string, std::less<>> notIntegers_;
    bool failing_ = false;
    std::uint64_t queued_ = 0;
    std::uint64_t confirmed_ = 0;
    // Shared with the writer's thread.
    SaveWriter::Coalesced<Batch> pending_;
    // Prepared once: the wallet writes once per money note.
    mutable Statement select_;
    mutable Statement entries_;
    Statement upsert_;
    Statement deleteAll_;
};

}  // namespace teller
