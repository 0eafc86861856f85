#pragma once
// LevelCounter: the number of levels played to the end, kept under "LEVELS".
//
// Reads go to the store every time (but for a count whose write failed and waits for its retry
// in SaveStatus). Counting a level also reports it to analytics: a
// progression complete or fail named with the new count, and for a paid card a design event
// named by its grade. A stored count below 0 (written by something else) reads as 0, with a
// warning naming the file.

#include <optional>
#include <string_view>

#include "core/Result.h"
#include "platform/reflect/Fields.h"

namespace teller {

class KeyValueStore;
class AnalyticsService;
class SaveStatus;
namespace di {
class Container;
}

class LevelCounter {
public:
    static constexpr std::string_view kTypeName = "LevelCounter";
    static constexpr std::string_view LEVELS_KEY = "LEVELS";

    // Without a SaveStatus a failed read or write throws StoreError to the caller.
    LevelCounter(KeyValueStore& store, AnalyticsService& analytics, SaveStatus* status = nullptr)
        : store_(store), analytics_(analytics), status_(status) {}
    explicit LevelCounter(di::Container& container);

    int CompletedLevels() const;
    void SetCompletedLevels(int value);
    void CountCompletedLevels(bool isFailed, Result result);

    void Reflect(Fields& f);

private:
    KeyValueStore& store_;
    AnalyticsService& analytics_;
    SaveStatus* status_;
    int completedLevels = 0;
    // A count whose write failed: it is what the count is until the retry lands it.
    std::optional<int> unsaved_;
    mutable bool warnedNegative_ = false;
};

}  // namespace teller
