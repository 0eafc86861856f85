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
// The values live in the table prefs(key TEXT PRIMARY KEY, value INTEGER NOT NULL), created when
// absent. Opening a file that is not a database, is not Teller's (SaveFile), cannot be opened, or
// holds a prefs table of another shape throws StoreError naming the file, before anything is
// written to it; the store never starts over on top of data it does not understand.
//
// Values are 32-bit at this interface. A stored integer outside that range (written by something
// else) reads clamped to the nearest end; a stored value that is not an integer at all throws
// StoreError naming the key.

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "platform/store/Database.h"

namespace teller {

class SaveStatus;

class KeyValueStore {
public:
    explicit KeyValueStore(std::filesystem::path databaseFile);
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
    // reported there with a retry instead of thrown. True when the write landed.
    bool SaveInt(std::string_view key, int value);
    bool SaveDeleteAll();

private:
    Database database_;
    SaveStatus* status_ = nullptr;
    // Prepared once: the wallet writes once per money note.
    mutable Statement select_;
    mutable Statement entries_;
    Statement upsert_;
    Statement deleteAll_;
};

}  // namespace teller
