#pragma once
// StoredAnalytics: the local analytics service. Every event becomes a row of analytics_events
// in the player's database, committed before the call returns:
//   analytics_events(id INTEGER PRIMARY KEY, kind TEXT, status TEXT, name TEXT, value REAL)
// kind is "progression" (status start/complete/fail, value null) or "design" (status null).
// Events sent before Initialize are kept too; a remote service would queue them the same way.

#include <filesystem>

#include "platform/services/Analytics.h"
#include "platform/store/Database.h"

namespace teller {

class StoredAnalytics : public AnalyticsService {
public:
    explicit StoredAnalytics(std::filesystem::path databaseFile);

    void Initialize() override { initialized_ = true; }
    bool isInitialized() const override { return initialized_; }
    void ProgressionEvent(ProgressionStatus status, std::string_view name) override;
    void DesignEvent(std::string_view name, float value) override;

private:
    Database database_;
    Statement insert_;
    bool initialized_ = false;
};

}  // namespace teller
