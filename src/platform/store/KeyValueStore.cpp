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

namespace teller {

namespace {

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

bool HasExpectedShape(const std::vector<Column>& columns) {
    return columns.size() == 2 && columns[0].name == "key" && Upper(columns[0].type) == "TEXT" &&
           columns[0].primaryKeyIndex == 1 && columns[1].name == "value" &&
           Upper(columns[1].type) == "INTEGER" && columns[1].notNull &&
           columns[1].primaryKeyIndex == 0;
}

// Refuses a file whose prefs is not the table this store writes. Reads only.
void CheckPrefsTable(Database& database) {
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

void Inspect(Database& database) {
    SaveFile::Check(database);
    CheckPrefsTable(database);
}

void SetUp(Database& database) {
    SaveFile::SetUp(
        database, "prefs",
        "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, value INTEGER NOT NULL)");
}

int ClampToInt(std::int64_t value) {
    return static_cast<int>(std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(),
                                                     std::numeric_limits<int>::max()));
}

}  // namespace

KeyValueStore::KeyValueStore(std::filesystem::path databaseFile)
    : database_(std::move(databaseFile), Inspect, SetUp),
      select_(database_.Prepare("SELECT value FROM prefs WHERE key = ?1")),
      entries_(database_.Prepare("SELECT key, value FROM prefs")),
      upsert_(database_.Prepare("INSERT INTO prefs(key, value) VALUES(?1, ?2) "
                                "ON CONFLICT(key) DO UPDATE SET value = excluded.value")),
      deleteAll_(database_.Prepare("DELETE FROM prefs")) {}

int KeyValueStore::GetInt(std::string_view key, int defaultValue) const {
    const Statement::Scope reset(select_);
    select_.BindText(1, key);
    if (!select_.Step())
        return defaultValue;
    if (select_.ColumnValueType(0) != ValueType::Integer)
        throw database_.Error(
            fmt::format("holds a value under key \"{}\" that is not an integer", key));
    return ClampToInt(select_.ColumnInt(0));
}

bool KeyValueStore::HasKey(std::string_view key) const {
    const Statement::Scope reset(select_);
    select_.BindText(1, key);
    return select_.Step();
}

std::map<std::string, int> KeyValueStore::Entries() const {
    const Statement::Scope reset(entries_);
    std::map<std::string, int> entries;
    while (entries_.Step())
        if (entries_.ColumnValueType(1) == ValueType::Integer)
            entries[entries_.ColumnText(0)] = ClampToInt(entries_.ColumnInt(1));
    return entries;
}

void KeyValueStore::SetInt(std::string_view key, int value) {
    database_.Write([&] {
        const Statement::Scope reset(upsert_);
        upsert_.BindText(1, key).BindInt(2, value).Run();
    });
}

void KeyValueStore::DeleteAll() {
    database_.Write([&] { deleteAll_.Run(); });
}

bool KeyValueStore::SaveInt(std::string_view key, int value) {
    if (!status_) {
        SetInt(key, value);
        return true;
    }
    return status_->Save(key, [this, k = std::string(key), value] { SetInt(k, value); });
}

bool KeyValueStore::SaveDeleteAll() {
    if (!status_) {
        DeleteAll();
        return true;
    }
    return status_->Save("all keys", [this] { DeleteAll(); });
}

}  // namespace teller
