/*
 * Decides whether a database may serve as the save file, and marks it as one. Check only reads and
 * is meant to run first; SetUp then calls Mark and creates the caller's table in one transaction.
 * What they share is kept in the file itself, as application_id and user_version.
 */
#include "platform/store/SaveFile.h"

#include <fmt/format.h>

#include <string>

namespace teller::SaveFile {

namespace {

// The last name is the index SQLite itself creates for the TEXT primary key of prefs; without it
// here, an unmarked file with that table would be refused.
bool IsTellerObject(const std::string& name) {
    return name == "prefs" || name == "analytics_events" || name == "sqlite_autoindex_prefs_1";
}

}  // namespace

void Check(Database& database) {
    const std::int64_t id = database.IntPragma("application_id");
    if (id == applicationId) {
        const std::int64_t version = database.IntPragma("user_version");
        if (version > schemaVersion)
            throw database.Error(fmt::format(
                "was written by a newer Teller (save format {}; this one reads up to {})", version,
                schemaVersion));
        return;
    }
    if (id != 0)
        throw database.Error(
            fmt::format("is not a Teller save file (it belongs to another program, application id "
                        "{:#x})",
                        static_cast<std::uint32_t>(id)));
    if (database.IntPragma("page_count") == 0)
        return;  // a new, empty file
    Statement objects = database.Prepare("SELECT type, name FROM sqlite_master");
    const Statement::Scope reset(objects);
    bool any = false;
    while (objects.Step()) {
        const std::string name = objects.ColumnText(1);
        if (!IsTellerObject(name))
            throw database.Error(
                fmt::format("is not a Teller save file (it holds the {} \"{}\" of another program)",
                            objects.ColumnText(0), name));
        any = true;
    }
    if (!any)
        throw database.Error("is not a Teller save file (a database that is not marked as one)");
}

void Mark(Database& database) {
    if (database.IntPragma("application_id") != applicationId)
        database.Exec(fmt::format("PRAGMA application_id = {}", applicationId));
    // Only ever raises the version.
    if (database.IntPragma("user_version") < schemaVersion)
        database.Exec(fmt::format("PRAGMA user_version = {}", schemaVersion));
}

void SetUp(Database& database, std::string_view table, std::string_view createSql) {
    Statement exists =
        database.Prepare("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1");
    exists.BindText(1, table);
    const bool hasTable = exists.Step();
    // Ends the read before the transaction begins.
    exists.Reset();
    // All three must hold: a file marked while creating one table may still lack another caller's.
    if (hasTable && database.IntPragma("application_id") == applicationId &&
        database.IntPragma("user_version") >= schemaVersion)
        return;
    Transaction transaction(database);
    Mark(database);
    database.Exec(createSql);
    transaction.Commit();
    // An adopted file is already in write-ahead-log mode: move the mark into the file itself, so
    // that its header says it is ours even while a later write waits in the log.
    database.Exec("PRAGMA wal_checkpoint(TRUNCATE)");
}

}  // namespace teller::SaveFile
