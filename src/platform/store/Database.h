#pragma once
// Database: one connection to an SQLite file, shared by the key-value store and the analytics log.
//
//   Database db(dataDirectory.databaseFile());
//   db.Exec("CREATE TABLE IF NOT EXISTS t(name TEXT, value REAL)");   // SQL without values
//   Statement insert = db.Prepare("INSERT INTO t(name, value) VALUES(?1, ?2)");
//   insert.BindText(1, name).BindReal(2, value).Run();               // values are always bound
//
//   Statement select = db.Prepare("SELECT value FROM t WHERE name = ?1");
//   Statement::Scope use(select);          // resets the statement however the block is left
//   select.BindText(1, name);
//   while (select.Step()) Read(select.ColumnReal(0));
//
//   Transaction transaction(db);           // several writes that land together or not at all
//   ...
//   transaction.Commit();                  // not committed when destroyed: rolled back
//
// Durability: the file runs in write-ahead-log mode with synchronous=FULL, so a write is on disk
// when the call returns, and a commit costs one sync of the log instead of the several syncs of a
// rollback journal (the wallet saves once per money note). The log also lets the analytics
// connection read while the store writes. Two connections to one file wait for each other's
// write locks for up to kBusyTimeoutMs instead of failing.
//
// A new file is created with mode 0600, and an existing one that others may read is tightened to
// it. Every failure throws StoreError naming the file. Opening never deletes, truncates or
// recreates an existing file: a file that is not a database, or one its owner refuses, is
// reported and left as it is, byte for byte. With an `inspect`, a file that is not marked as ours
// (SaveFile) and has a pending log or journal beside it is refused from its header, before SQLite
// opens it, since opening would replay that log into it. The path is never followed as a symbolic
// link.
//
// Every write goes through Write(), which first checks that the path still names the file that
// was opened (its device and inode): a file moved over it, deleted or replaced by a folder while
// the game runs throws SaveFileChangedError, and nothing is written into a file the game did not
// open.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "platform/store/StoreError.h"

struct sqlite3;
struct sqlite3_stmt;

namespace teller {

class Database;

enum class ValueType { Integer, Real, Text, Blob, Null };

// A prepared statement. Parameters are numbered from 1, columns from 0.
class Statement {
public:
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement();

    Statement& BindInt(int index, std::int64_t value);
    Statement& BindReal(int index, double value);
    Statement& BindText(int index, std::string_view value);  // stored byte for byte, NULs too
    Statement& BindNull(int index);

    // Advances to the next row: true when a row is ready to read, false when the statement is done.
    bool Step();
    // Steps to the end (for statements that return no rows) and resets, also when it fails.
    void Run();
    // Back to the start with every parameter cleared.
    void Reset() noexcept;

    ValueType ColumnValueType(int column) const;
    std::int64_t ColumnInt(int column) const;
    double ColumnReal(int column) const;
    std::string ColumnText(int column) const;

    // Resets when the block is left, also by an exception, so that a half-read query never
    // keeps a read lock and a failed write never blocks the next use.
    class Scope {
    public:
        explicit Scope(Statement& statement) : statement_(statement) {}
        ~Scope() { statement_.Reset(); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        Statement& statement_;
    };

private:
    friend class Database;
    Statement(const Database& database, sqlite3_stmt* statement);
    [[noreturn]] void Fail(std::string_view doing) const;

    const Database* database_;
    sqlite3_stmt* statement_;
};

class Database {
public:
    static constexpr int kBusyTimeoutMs = 5000;

    // Opens the file, creating it (not its folder) when absent. Throws StoreError when the path
    // is a folder, cannot be read and written, or holds something that is not a database.
    // `inspect` runs once the file is known to be a database and before anything is written to
    // it: an owner that refuses what it finds throws from there, and the file stays as it was.
    // `setUp` then runs (schema, marks; in a Transaction of its own, see SaveFile::SetUp) before
    // the switch to the write-ahead log, so that a crash leaves a new file either empty or fully
    // set up.
    explicit Database(std::filesystem::path file,
                      const std::function<void(Database&)>& inspect = {},
                      const std::function<void(Database&)>& setUp = {});
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    const std::filesystem::path& file() const { return file_; }
    // True when the file existed but held no bytes at all (it was set up as a new file).
    bool foundEmpty() const { return foundEmpty_; }
    // How long a write waits for another connection's lock before it fails (kBusyTimeoutMs at
    // first).
    void SetBusyTimeout(int milliseconds);
    // Whether a connection of this process is waiting for another's lock right now (it checks
    // at least every 25 ms while it waits).
    static bool SomeoneWaitsForALock();

    // The one way to change the file's data: checks that the path still names the open file
    // (throws SaveFileChangedError when it does not), then runs `write`.
    void Write(const std::function<void()>& write);
    // Throws SaveFileChangedError when the path no longer names the file that was opened.
    void CheckUnchanged() const;

    // Runs SQL that carries no values: schema and pragmas. Values go through Prepare.
    void Exec(std::string_view sql);
    Statement Prepare(std::string_view sql);
    std::int64_t lastInsertRowId() const;

    // A StoreError "save file '<file>' <problem>".
    StoreError Error(std::string_view problem) const;

    // An integer PRAGMA's value, e.g. IntPragma("user_version").
    std::int64_t IntPragma(std::string_view name);

private:
    friend class Statement;
    // A StoreError for a failed SQLite call, with SQLite's own message.
    StoreError SqliteError(std::string_view doing) const;
    void CheckCanOpen();
    void CheckHeader() const;
    void TightenModes() const;
    static int BusyWait(void* database, int attempts);

    std::filesystem::path file_;
    sqlite3* connection_ = nullptr;
    bool existed_ = false;
    bool foundEmpty_ = false;
    std::uint64_t device_ = 0;
    std::uint64_t inode_ = 0;
    int busyTimeoutMs_ = kBusyTimeoutMs;
    std::chrono::steady_clock::time_point busySince_{};
};

// BEGIN IMMEDIATE: takes the write lock at once (waiting up to the busy timeout), so a
// transaction never fails halfway because another connection wrote first.
class Transaction {
public:
    explicit Transaction(Database& database);
    ~Transaction();  // rolls back unless committed
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void Commit();

private:
    Database& database_;
    bool open_ = true;
};

}  // namespace teller
