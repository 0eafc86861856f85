#include "platform/services/StoredAnalytics.h"

#include "platform/store/SaveFile.h"

namespace teller {

namespace {

void SetUp(Database& database) {
    SaveFile::SetUp(database, "analytics_events",
                    "CREATE TABLE IF NOT EXISTS analytics_events("
                    "id INTEGER PRIMARY KEY, kind TEXT, status TEXT, name TEXT, value REAL)");
}

}  // namespace

StoredAnalytics::StoredAnalytics(std::filesystem::path databaseFile, FailureReport onFailure)
    : database_(std::move(databaseFile), SaveFile::Check, SetUp),
      insert_(database_.Prepare(
          "INSERT INTO analytics_events(kind, status, name, value) VALUES (?1, ?2, ?3, ?4)")),
      onFailure_(std::move(onFailure)) {
    // Play waits for nothing that analytics does: a locked file drops the event soon.
    database_.SetBusyTimeout(kBusyTimeoutMs);
}

void StoredAnalytics::Insert(const std::function<void(Statement&)>& bind) {
    try {
        database_.Write([&] {
            const Statement::Scope scope(insert_);
            bind(insert_);
            insert_.Run();
        });
    } catch (const StoreError& e) {
        // Logged once: a full disk would otherwise repeat the line for every event.
        if (dropped_++ == 0 && onFailure_)
            onFailure_("analytics events are not being stored: " + std::string(e.what()));
    }
}

void StoredAnalytics::ProgressionEvent(ProgressionStatus status, std::string_view name) {
    Insert([&](Statement& s) {
        s.BindText(1, "progression").BindText(2, ToString(status)).BindText(3, name).BindNull(4);
    });
}

void StoredAnalytics::DesignEvent(std::string_view name, float value) {
    Insert([&](Statement& s) {
        s.BindText(1, "design").BindNull(2).BindText(3, name).BindReal(4, value);
    });
}

}  // namespace teller
