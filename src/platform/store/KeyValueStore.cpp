/*
 * Keeps integers by text key in the prefs table, working in one of two modes. Until CommitOn is
 * called, reads query SQLite and a write goes through Database::Write before it returns.
 * Afterwards reads come from maps in memory, and a write changes those maps, then travels as a
 * Batch through pending_ to CommitPending on the writer's thread. The outcome returns through
 * SaveWriter::Reply to Landed or CommitFailed. The maps need no lock because the writer's thread
 * touches only pending_, the database and its statements.
 */
#include "platform/store/KeyValueStore.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "platform/store/SaveFile.h"
#include "platform/store/SaveStatus.h"
#include "platform/store/SaveWriter.h"

namespace teller {

namespace {

// Used only in the error text; HasExpectedShape does the comparing, so both change together with
// the SQL in SetUp.
constexpr const char* expectedShape = "(key TEXT PRIMARY KEY, value INTEGER NOT NULL)";

struct Column {
    std::string name;
    std::string type;
    bool notNull;
    int primaryKeyIndex;
};

std::string Upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

// Rebuilds a readable shape for the error text: a TEXT key and a nullable REAL value give "(key
// TEXT PRIMARY KEY, value REAL)".
std::string Describe(const std::vector<Column>& columns) {
    std::string text = "(";
    for (const Column& c : columns) {
        if (text.size() > 1)
            text += ", ";
        text += c.name;
        if (!c.type.empty())
            text += " " + c.type;
        if (c.primaryKeyIndex > 0)
            text += " PRIMARY KEY";
        if (c.notNull)
            text += " NOT NULL";
    }
    return text + ")";
}

// The key must be the whole primary key, since the upsert's ON CONFLICT(key) needs a unique
// constraint on that column alone. Types are compared without case because SQLite reports them as
// they were declared.
bool HasExpectedShape(const std::vector<Column>& columns) {
    return columns.size() == 2 && columns[0].name == "key" && Upper(columns[0].type) == "TEXT" &&
           columns[0].primaryKeyIndex == 1 && columns[1].name == "value" &&
           Upper(columns[1].type) == "INTEGER" && columns[1].notNull &&
           columns[1].primaryKeyIndex == 0;
}

// Refuses a file whose prefs is not the table this store writes. Reads only.
void CheckPrefsTable(Database& database) {
    // Looks up by name alone, so that a view or index called prefs is found too and refused below.
    Statement kind = database.Prepare("SELECT type FROM sqlite_master WHERE name = 'prefs'");
    if (!kind.Step())
        return;  // a fresh file, or one that holds only other tables
    if (kind.ColumnText(0) != "table")
        throw database.Error(
            fmt::format("holds a prefs {} where a table is expected", kind.ColumnText(0)));
    kind.Reset();

    std::vector<Column> columns;
    Statement info =
        database.Prepare("SELECT name, type, \"notnull\", pk FROM pragma_table_info('prefs')");
    while (info.Step())
        columns.push_back({info.ColumnText(0), info.ColumnText(1), info.ColumnInt(2) != 0,
                           static_cast<int>(info.ColumnInt(3))});
    if (!HasExpectedShape(columns))
        throw database.Error(fmt::format("holds a prefs table of another shape: {}; expected {}",
                                         Describe(columns), expectedShape));
}

// Ownership comes first, so another program's file is reported as that and not as a misshapen
// prefs table.
void Inspect(Database& database) {
    SaveFile::Check(database);
    CheckPrefsTable(database);
}

void SetUp(Database& database) {
    SaveFile::SetUp(
        database, "prefs",
        "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, value INTEGER NOT NULL)");
}

// The save panel's entry for every background write: one problem, one retry.
constexpr std::string_view kBackgroundName = "progress";

// Clamps in 64 bits before narrowing: 3000000000 reads as 2147483647 instead of wrapping to a
// negative number.
int ClampToInt(std::int64_t value) {
    return static_cast<int>(std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(),
                                                     std::numeric_limits<int>::max()));
}

}  // namespace

// The statements can be prepared only because database_ is initialised first and its SetUp has
// created prefs by then.
KeyValueStore::KeyValueStore(std::filesystem::path databaseFile)
    : database_(std::move(databaseFile), Inspect, SetUp),
      select_(database_.Prepare("SELECT value FROM prefs WHERE key = ?1")),
      entries_(database_.Prepare("SELECT key, value FROM prefs")),
      upsert_(database_.Prepare("INSERT INTO prefs(key, value) VALUES(?1, ?2) "
                                "ON CONFLICT(key) DO UPDATE SET value = excluded.value")),
      deleteAll_(database_.Prepare("DELETE FROM prefs")) {}

// Runs before any member is destroyed, so a commit in progress still has its statements and
// connection.
KeyValueStore::~KeyValueStore() {
    if (writer_)
        writer_->Forget(this);
}

int KeyValueStore::GetInt(std::string_view key, int defaultValue) const {
    if (writer_) {
        if (notIntegers_.contains(key))
            throw database_.Error(
                fmt::format("holds a value under key \"{}\" that is not an integer", key));
        const auto it = values_.find(key);
        return it == values_.end() ? defaultValue : it->second;
    }
    const Statement::Scope reset(select_);
    select_.BindText(1, key);
    if (!select_.Step())
        return defaultValue;
    // An INTEGER column does not guarantee integers: SQLite stores text such as 'abc' in it
    // unchanged, so each value's own type is checked.
    if (select_.ColumnValueType(0) != ValueType::Integer)
        throw database_.Error(
            fmt::format("holds a value under key \"{}\" that is not an integer", key));
    return ClampToInt(select_.ColumnInt(0));
}

bool KeyValueStore::HasKey(std::string_view key) const {
    if (writer_)
        return values_.contains(key) || notIntegers_.contains(key);
    const Statement::Scope reset(select_);
    select_.BindText(1, key);
    return select_.Step();
}

std::map<std::string, int> KeyValueStore::Entries() const {
    if (writer_)
        return {values_.begin(), values_.end()};
    const Statement::Scope reset(entries_);
    std::map<std::string, int> entries;
    while (entries_.Step())
        if (entries_.ColumnValueType(1) == ValueType::Integer)
            entries[entries_.ColumnText(0)] = ClampToInt(entries_.ColumnInt(1));
    return entries;
}

void KeyValueStore::SetInt(std::string_view key, int value) {
    if (writer_) {
        values_.insert_or_assign(std::string(key), value);
        // An integer now replaces the unreadable value, so GetInt must stop throwing for this key.
        notIntegers_.erase(std::string(key));
        Batch write;
        write.values.emplace(key, value);
        Queue(std::move(write));
        return;
    }
    database_.Write([&] {
        const Statement::Scope reset(upsert_);
        upsert_.BindText(1, key).BindInt(2, value).Run();
    });
}

void KeyValueStore::DeleteAll() {
    if (writer_) {
        values_.clear();
        notIntegers_.clear();
        Batch write;
        write.deleteAll = true;
        Queue(std::move(write));
        return;
    }
    database_.Write([&] { deleteAll_.Run(); });
}

// With 5 in the file, SetInt(key, 10) makes GetInt return 10 at once, while this returns 5 until
// Landed has run.
int KeyValueStore::DurableInt(std::string_view key, int defaultValue) const {
    if (!writer_)
        return GetInt(key, defaultValue);
    const auto it = durable_.find(key);
    return it == durable_.end() ? defaultValue : it->second;
}

// Loads everything before writer_ is set, so a failed read throws with the store still in direct
// mode. Values that are not integers are only noted here; GetInt throws when one is asked for.
void KeyValueStore::CommitOn(SaveWriter& writer) {
    Statement all = database_.Prepare("SELECT key, value FROM prefs");
    const Statement::Scope reset(all);
    while (all.Step()) {
        if (all.ColumnValueType(1) == ValueType::Integer)
            values_[all.ColumnText(0)] = ClampToInt(all.ColumnInt(1));
        else
            notIntegers_.insert(all.ColumnText(0));
    }
    durable_ = values_;
    writer_ = &writer;
    pending_.PostOn(writer, this, [this] { CommitPending(); });
}

// A later deletion makes the earlier values pointless, so they are dropped. {A=1, B=2} followed by
// a deletion and then C=3 becomes a deletion plus {C=3}.
void KeyValueStore::Batch::Then(Batch&& later) {
    if (later.deleteAll) {
        deleteAll = true;
        values.clear();
    }
    for (auto& [key, value] : later.values)
        values.insert_or_assign(key, value);
    upTo = std::max(upTo, later.upTo);
}

// Numbers writes from 1. Once confirmed_ equals queued_, nothing is outstanding.
void KeyValueStore::Queue(Batch&& writes) {
    writes.upTo = ++queued_;
    pending_.Add([&writes](Batch& batch) { batch.Then(std::move(writes)); });
}

void KeyValueStore::RetryInBackground() {
    pending_.Schedule();
}

// The deletion must run first, or it would remove values set after it in the same batch. The
// caller supplies the transaction.
void KeyValueStore::Apply(const Batch& batch) {
    if (batch.deleteAll)
        deleteAll_.Run();
    for (const auto& [key, value] : batch.values) {
        const Statement::Scope reset(upsert_);
        upsert_.BindText(1, key).BindInt(2, value).Run();
    }
}

void KeyValueStore::CommitPending() {
    Batch batch = pending_.Take();
    // A retry asked for while the commit that carries everything is still running.
    if (batch.empty())
        return;
    try {
        // The path check precedes BEGIN. If anything inside throws, the transaction rolls back, so
        // the whole batch can be applied again.
        database_.Write([&] {
            Transaction transaction(database_);
            Apply(batch);
            transaction.Commit();
        });
    } catch (const StoreError& e) {
        // The exception ends with this block, so only its text and this one distinction cross to
        // the main thread.
        const bool fileChanged = dynamic_cast<const SaveFileChangedError*>(&e) != nullptr;
        // Kept under what came in meanwhile: the next commit carries both.
        pending_.Change([&batch](Batch& newer) {
            // The newer writes go on top of the failed ones: a failed MONEY=10 and a waiting
            // MONEY=20 leave 20. Merged the other way round, the old value would win.
            batch.Then(std::exchange(newer, Batch{}));
            newer = std::move(batch);
        });
        writer_->Reply(this, [this, what = std::string(e.what()), fileChanged] {
            CommitFailed(what, fileChanged);
        });
        return;
    }
    writer_->Reply(this, [this, landed = std::move(batch)] { Landed(landed); });
}

// Replays the committed batch on durable_ in the same order as Apply, deletion first.
void KeyValueStore::Landed(const Batch& batch) {
    if (batch.deleteAll)
        durable_.clear();
    for (const auto& [key, value] : batch.values)
        durable_.insert_or_assign(key, value);
    confirmed_ = std::max(confirmed_, batch.upTo);
    if (!failing_)
        return;
    // Every commit after a failure carries what failed.
    failing_ = false;
    if (status_)
        status_->Landed(kBackgroundName);
    CommitStateChanged.Raise();
}

// The status hears of every failure, but the event is raised only for the first in a row, when
// failing_ really changes.
void KeyValueStore::CommitFailed(const std::string& what, bool fileChanged) {
    const bool was = std::exchange(failing_, true);
    if (status_) {
        const auto retry = [this] { RetryInBackground(); };
        if (fileChanged)
            status_->FailedInBackground(kBackgroundName, SaveFileChangedError(what), retry);
        else
            status_->FailedInBackground(kBackgroundName, StoreError(what), retry);
    }
    if (!was)
        CommitStateChanged.Raise();
}

bool KeyValueStore::SaveInt(std::string_view key, int value) {
    if (!status_ || writer_) {
        SetInt(key, value);
        return true;
    }
    // The key is copied because a retry may run after the caller's text is gone.
    return status_->Save(key, [this, k = std::string(key), value] { SetInt(k, value); });
}

bool KeyValueStore::SaveDeleteAll() {
    if (!status_ || writer_) {
        DeleteAll();
        return true;
    }
    return status_->Save("all keys", [this] { DeleteAll(); });
}

}  // namespace teller
