/*
 * Reads the whole analytics_events table through a Database of its own and returns plain structs
 * that stay valid after it closes.
 */
#pragma once
// The analytics events stored in a player's database, in the order they were sent.

#include <filesystem>
#include <string>
#include <vector>

#include "platform/store/Database.h"

namespace teller::fixture {

struct AnalyticsRow {
    std::string kind, status, name;
    double value = 0;
    // Tells a stored 0 from a NULL, since both arrive in `value` as 0.
    bool hasValue = false;
};

inline std::vector<AnalyticsRow> ReadAnalyticsRows(const std::filesystem::path& databaseFile) {
    Database db(databaseFile);
    Statement select = db.Prepare(
        "SELECT kind, IFNULL(status, ''), IFNULL(name, ''), IFNULL(value, 0), value IS NOT NULL "
        "FROM analytics_events ORDER BY id");
    std::vector<AnalyticsRow> rows;
    // Fields are filled by position, so they must keep the order of the selected columns.
    while (select.Step())
        rows.push_back({select.ColumnText(0), select.ColumnText(1), select.ColumnText(2),
                        select.ColumnReal(3), select.ColumnInt(4) != 0});
    return rows;
}

}  // namespace teller::fixture
