#include "platform/services/StoredAnalytics.h"

namespace teller {

namespace {
Statement PrepareInsert(Database& database) {
    database.Exec(
        "CREATE TABLE IF NOT EXISTS analytics_events("
        "id INTEGER PRIMARY KEY, kind TEXT, status TEXT, name TEXT, value REAL)");
    return database.Prepare(
        "INSERT INTO analytics_events(kind, status, name, value) VALUES (?1, ?2, ?3, ?4)");
}
}  // namespace

StoredAnalytics::StoredAnalytics(std::filesystem::path databaseFile)
    : database_(std::move(databaseFile)), insert_(PrepareInsert(database_)) {}

void StoredAnalytics::ProgressionEvent(ProgressionStatus status, std::string_view name) {
    Statement::Scope scope(insert_);
    insert_.BindText(1, "progression").BindText(2, ToString(status)).BindText(3, name).BindNull(4);
    insert_.Run();
}

void StoredAnalytics::DesignEvent(std::string_view name, float value) {
    Statement::Scope scope(insert_);
    insert_.BindText(1, "design").BindNull(2).BindText(3, name).BindReal(4, value);
    insert_.Run();
}

}  // namespace teller
