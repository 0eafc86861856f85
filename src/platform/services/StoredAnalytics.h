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
//
// With CommitOn the events are committed on the save writer's thread instead, those that came
// in meanwhile in one transaction; a failure is reported on the main thread (at
// SaveWriter::Deliver), once, as before.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/services/Analytics.h"
#include "platform/store/Database.h"
#include "platform/store/SaveWriter.h"

namespace teller {

class StoredAnalytics : public AnalyticsService {
public:
    using FailureReport = std::function<void(const std::string& message)>;
    static constexpr int kBusyTimeoutMs = 100;

    explicit StoredAnalytics(std::filesystem::path databaseFile, FailureReport onFailure = {});
    // Waits for its commits on a writer.
    ~StoredAnalytics() override;
    StoredAnalytics(const StoredAnalytics&) = delete;
    StoredAnalytics& operator=(const StoredAnalytics&) = delete;

    // From now on the events are committed on `writer`'s thread (main thread; `writer` outlives
    // this service).
    void CommitOn(SaveWriter& writer);

    void Initialize() override { initialized_ = true; }
    bool isInitialized() const override { return initialized_; }
    void ProgressionEvent(ProgressionStatus status, std::string_view name) override;
    void DesignEvent(std::string_view name, float value) override;

    void SetFailureReport(FailureReport onFailure) { onFailure_ = std::move(onFailure); }
    // Events dropped because they could not be stored.
    int droppedEvents() const { return dropped_; }

private:
    struct Row {
        std::string kind;
        std::optional<std::string> status;
        std::string name;
        std::optional<double> value;
    };
    void Insert(Row row);
    void InsertNow(const std::vector<Row>& rows);
    void Dropped(int count, const std::string& why);
    void CommitPending();  // on the writer's thread

    Database database_;
    Statement insert_;
    FailureReport onFailure_;
    int dropped_ = 0;
    bool reported_ = false;
    bool initialized_ = false;
    SaveWriter* writer_ = nullptr;
    SaveWriter::Coalesced<std::vector<Row>> pending_;
};

}  // namespace teller
