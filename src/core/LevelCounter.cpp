/*
 * Keeps the completed-level count in the key-value store and reports each finished level to
 * analytics. A read prefers a count still waiting to be written, then the stored one, and falls
 * back on the last value held in memory when the store fails. Failed reads and writes go to
 * SaveStatus with a retry callback that captures this object, so the counter must outlive any
 * retry still pending there.
 */
#include "core/LevelCounter.h"

#include <fmt/format.h>

#include <stdexcept>

#include "platform/di/Container.h"
#include "platform/services/Analytics.h"
#include "platform/store/KeyValueStore.h"
#include "platform/store/SaveStatus.h"

namespace teller {

LevelCounter::LevelCounter(di::Container& container)
    : store_(container.Resolve<KeyValueStore>(kTypeName)),
      analytics_(container.Resolve<AnalyticsService>(kTypeName)),
      status_(&container.Resolve<SaveStatus>(kTypeName)) {}

int LevelCounter::CompletedLevels() const {
    // While a write is pending the file still holds the old count, so reading it here would make
    // the next level count from a stale number.
    if (unsaved_)
        return *unsaved_;
    try {
        const int stored = store_.GetInt(std::string(LEVELS_KEY), 0);
        if (stored >= 0)
            return stored;
        // Written by something else: a count below zero means nothing; start again from 0.
        if (status_ && !warnedNegative_)
            status_->Warn(
                fmt::format("save file '{}' holds a negative level count ({}); it counts "
                            "as 0",
                            store_.file().string(), stored));
        // Set even when there is no SaveStatus; it limits the warning to one for the life of this
        // counter, since reads are frequent.
        warnedNegative_ = true;
        return 0;
    } catch (const StoreError& e) {
        if (!status_)
            throw;
        // The last value known; the retry only has to read again to clear the problem.
        status_->Failed(LEVELS_KEY, e, [this] { store_.GetInt(std::string(LEVELS_KEY), 0); });
        return completedLevels;
    }
}

void LevelCounter::SetCompletedLevels(int value) {
    // The memory copy is updated before the write, so it holds the new count whether or not the
    // store accepts it.
    completedLevels = value;
    try {
        store_.SetInt(std::string(LEVELS_KEY), value);
        // A successful write replaces any older pending count; a retry that still runs later finds
        // nothing here and returns without writing.
        unsaved_.reset();
    } catch (const StoreError& e) {
        if (!status_)
            throw;
        unsaved_ = value;
        status_->Failed(LEVELS_KEY, e, [this] {
            if (!unsaved_)
                return;
            // Writes the value pending at retry time, not the one that failed first: if 7 and then
            // 8 failed, the retry stores 8.
            store_.SetInt(std::string(LEVELS_KEY), *unsaved_);
            unsaved_.reset();
        });
    }
}

void LevelCounter::CountCompletedLevels(bool isFailed, Result result) {
    completedLevels = CompletedLevels();
    SetCompletedLevels(CompletedLevels() + 1);
    // Read again after the write, so n is the new count even if the write failed and is pending.
    // With 6 stored, 7 is written and the events are named "7". A failed level raises the count
    // too.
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
        // A level finished without a grade sends the progression event alone.
        case Result::NoResult:
            break;
        default:
            throw std::invalid_argument("Incorrect result");
    }
}

void LevelCounter::Reflect(Fields& f) {
    f.Property<int>(
        "CompletedLevels", [this] { return CompletedLevels(); },
        [this](int value) { SetCompletedLevels(value); });
    f("completedLevels", completedLevels);
}

}  // namespace teller
