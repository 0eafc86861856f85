#pragma once
// StoredAnalytics: the local analytics service. Every event becomes a row of analytics_events
// in the player's database, committed before the call returns:
//   analytics_events(id INTEGER PRIMARY KEY, kind TEXT, status TEXT, name TEXT, value REAL)
// kind is "progression" (status start/complete/fail, value null) or "design" (status null).
// Events sent before Initialize are kept too; a remote service would queue them the same way.
//
// Analytics is best effort: an event that cannot be stored (disk full, the file locked for
// longer than its short busy timeout) is dropped, the first such failure is reported through
// `onFailure` once, and play goes on. Opening the file still throws StoreError: a save file that
// cannot be used at all stops the game before it starts.

#include <filesystem>
#include <functional>
#include <string>

#include "platform/services/Analytics.h"
#include "platform/store/Database.h"

namespace teller {

class StoredAnalytics : public AnalyticsService {
public:
    using FailureReport = std::function<void(const std::string& message)>;
    static constexpr int kBusyTimeoutMs = 100;

    explicit StoredAnalytics(std::filesystem::path databaseFile, FailureReport onFailure = {});

    void Initialize() override { initialized_ = true; }
    bool isInitialized() const override { return initialized_; }
    void ProgressionEvent(ProgressionStatus status, std::string_view name) override;
    void DesignEvent(std::string_view name, float value) override;

    void SetFailureReport(FailureReport onFailure) { onFailure_ = std::move(onFailure); }
    // Events dropped because they could not be stored.
    int droppedEvents() const { return dropped_; }

private:
    void Insert(const std::function<void(Statement&)>& bind);

    Database database_;
    Statement insert_;
    FailureReport onFailure_;
    int dropped_ = 0;
    bool initialized_ = false;
};

}  // namespace teller
