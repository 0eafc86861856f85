#pragma once
// LevelCounter: the number of levels played to the end, kept under "LEVELS".
//
// Reads go to the store every time. Counting a level also reports it to analytics: a
// progression complete or fail named with the new count, and for a paid card a design event
// named by its grade.

#include <string_view>

#include "core/Result.h"
#include "platform/reflect/Fields.h"

namespace teller {

class KeyValueStore;
class AnalyticsService;
namespace di {
class Container;
}

class LevelCounter {
public:
    static constexpr std::string_view kTypeName = "LevelCounter";
    static constexpr std::string_view LEVELS_KEY = "LEVELS";

    LevelCounter(KeyValueStore& store, AnalyticsService& analytics)
        : store_(store), analytics_(analytics) {}
    explicit LevelCounter(di::Container& container);

    int CompletedLevels() const;
    void SetCompletedLevels(int value);
    void CountCompletedLevels(bool isFailed, Result result);

    void Reflect(Fields& f);

private:
    KeyValueStore& store_;
    AnalyticsService& analytics_;
    int completedLevels = 0;
};

}  // namespace teller
