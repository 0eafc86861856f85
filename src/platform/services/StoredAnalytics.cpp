/*
 * Turns progression and design events into rows and inserts them through one prepared statement.
 * Without a writer a row is inserted at once on the calling thread; with one it joins a pending
 * batch, which the writer's thread takes and commits. Both ways share one insert routine, and a
 * StoreError from either ends in the drop count.
 */
#include "platform/services/StoredAnalytics.h"

#include <utility>

#include "platform/store/SaveFile.h"
#include "platform/store/SaveWriter.h"

namespace teller {

namespace {

void SetUp(Database& database) {
    SaveFile::SetUp(database, "analytics_events",
                    "CREATE TABLE IF NOT EXISTS analytics_events("
                    "id INTEGER PRIMARY KEY, kind TEXT, status TEXT, name TEXT, value REAL)");
}

}  // namespace

// database_ must stay declared before insert_: SetUp creates the table while the database opens,
// and preparing the INSERT fails without it.
StoredAnalytics::StoredAnalytics(std::filesystem::path databaseFile, FailureReport onFailure)
    : database_(std::move(databaseFile), SaveFile::Check, SetUp),
      insert_(database_.Prepare(
          "INSERT INTO analytics_events(kind, status, name, value) VALUES (?1, ?2, ?3, ?4)")),
      onFailure_(std::move(onFailure)) {
    // Play waits for nothing that analytics does: a locked file drops the event soon.
    database_.SetBusyTimeout(kBusyTimeoutMs);
}

// The wait comes before the members are destroyed, so no commit meets a closed database.
StoredAnalytics::~StoredAnalytics() {
    if (writer_)
        writer_->Forget(this);
}

void StoredAnalytics::CommitOn(SaveWriter& writer) {
    writer_ = &writer;
    pending_.PostOn(writer, this, [this] { CommitPending(); });
}

void StoredAnalytics::InsertNow(const std::vector<Row>& rows) {
    database_.Write([&] {
        std::optional<Transaction> transaction;
        // SQLite commits a lone INSERT by itself. Several rows stand or fall together: if the
        // third of three fails, the first two are rolled back, which is why the caller counts all
        // three as dropped.
        if (rows.size() > 1)
            transaction.emplace(database_);
        for (const Row& row : rows) {
            const Statement::Scope scope(insert_);
            insert_.BindText(1, row.kind);
            if (row.status)
                insert_.BindText(2, *row.status);
            else
                insert_.BindNull(2);
            insert_.BindText(3, row.name);
            if (row.value)
                insert_.BindReal(4, *row.value);
            else
                insert_.BindNull(4);
            insert_.Run();
        }
        if (transaction)
            transaction->Commit();
    });
}

void StoredAnalytics::Dropped(int count, const std::string& why) {
    dropped_ += count;
    // Logged once: a full disk would otherwise repeat the line for every event.
    if (!std::exchange(reported_, true) && onFailure_)
        onFailure_("analytics events are not being stored: " + why);
}

void StoredAnalytics::Insert(Row row) {
    if (writer_) {
        pending_.Add([&row](std::vector<Row>& rows) { rows.push_back(std::move(row)); });
        return;
    }
    try {
        InsertNow({row});
    } catch (const StoreError& e) {
        Dropped(1, e.what());
    }
}

// Only database_ and insert_ are used on this thread. The drop count and the report go back
// through Reply, so dropped_ and reported_ need no lock.
void StoredAnalytics::CommitPending() {
    const std::vector<Row> rows = pending_.Take();
    try {
        InsertNow(rows);
    } catch (const StoreError& e) {
        // Best effort: the events are dropped, not kept for later.
        writer_->Reply(this, [this, count = static_cast<int>(rows.size()),
                              why = std::string(e.what())] { Dropped(count, why); });
    }
}

void StoredAnalytics::ProgressionEvent(ProgressionStatus status, std::string_view name) {
    Insert({"progression", std::string(ToString(status)), std::string(name), std::nullopt});
}

void StoredAnalytics::DesignEvent(std::string_view name, float value) {
    // Widening keeps the float's exact value: 0.1f is stored as about 0.1000000015, not 0.1.
    Insert({"design", std::nullopt, std::string(name), static_cast<double>(value)});
}

}  // namespace teller
