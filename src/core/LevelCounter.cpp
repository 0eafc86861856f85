#include "core/LevelCounter.h"

#include <fmt/format.h>

#include <stdexcept>

#include "platform/di/Container.h"
#include "platform/services/Analytics.h"
#include "platform/store/KeyValueStore.h"

namespace teller {

LevelCounter::LevelCounter(di::Container& container)
    : store_(container.Resolve<KeyValueStore>(kTypeName)),
      analytics_(container.Resolve<AnalyticsService>(kTypeName)) {}

int LevelCounter::CompletedLevels() const {
    return store_.GetInt(std::string(LEVELS_KEY), 0);
}

void LevelCounter::SetCompletedLevels(int value) {
    completedLevels = value;
    store_.SetInt(std::string(LEVELS_KEY), value);
}

void LevelCounter::CountCompletedLevels(bool isFailed, Result result) {
    completedLevels = CompletedLevels();
    SetCompletedLevels(CompletedLevels() + 1);
    const int n = CompletedLevels();
    const std::string name = fmt::format("{}", n);
    if (isFailed) {
        analytics_.ProgressionEvent(ProgressionStatus::Fail, name);
        return;
    }
    analytics_.ProgressionEvent(ProgressionStatus::Complete, name);
    switch (result) {
        case Result::Bad:
            analytics_.DesignEvent("Bad", static_cast<float>(n));
            break;
        case Result::Medium:
            analytics_.DesignEvent("Medium", static_cast<float>(n));
            break;
        case Result::Good:
            analytics_.DesignEvent("Good", static_cast<float>(n));
            break;
        case Result::NoResult:
            break;
        default:
            throw std::invalid_argument("Incorrect result");
    }
}

void LevelCounter::Reflect(Fields& f) {
    int current = CompletedLevels();
    f("CompletedLevels", current);
    f("completedLevels", completedLevels);
}

}  // namespace teller
