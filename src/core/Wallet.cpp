/*
 * Keeps the amount shown to the game in step with what the store has really written. Each
 * operation loads first, computes from the pending target, writes through Commit and then
 * announces the amount. Failures reach it in two ways: as an exception from the write, handled in
 * Commit, or later through the store's commit event, handled in FollowCommits. Both share
 * unsaved_, which holds a value exactly while some change has not landed.
 */
#include "core/Wallet.h"

#include <fmt/format.h>

#include <algorithm>
#include <limits>
#include <string>
#include <utility>

#include "platform/di/Container.h"
#include "platform/store/KeyValueStore.h"
#include "platform/store/SaveStatus.h"

namespace teller {

namespace {
// Money never wraps around: a sum past the int range stops at its end.
int Saturate(long long value) {
    // The sum arrives as a long long, so it cannot overflow before it is clamped: 2147483000 +
    // 1000 gives 2147483647.
    return static_cast<int>(std::clamp<long long>(value, std::numeric_limits<int>::min(),
                                                  std::numeric_limits<int>::max()));
}
}  // namespace

Wallet::Wallet(KeyValueStore& store, SaveStatus* status) : store_(store), status_(status) {
    commits_ = store_.CommitStateChanged.Add([this] { FollowCommits(); });
}

Wallet::Wallet(di::Container& container)
    : Wallet(container.Resolve<KeyValueStore>(kTypeName),
             &container.Resolve<SaveStatus>(kTypeName)) {}

bool Wallet::EnsureLoaded() {
    if (isLoaded)
        return true;
    try {
        Load();
    } catch (const StoreError& e) {
        if (!status_)
            throw;
        // Nothing is written over a value that could not be read; the retry reads again.
        status_->Failed(MONEY, e, [this] {
            Load();
            MoneyAmountChangedEvent.Raise(money);
        });
    }
    return isLoaded;
}

int Wallet::Money() {
    EnsureLoaded();
    return money;
}

void Wallet::SetMoney(int value) {
    // With no known amount to build on, the change is dropped, not written over the unread value.
    if (!EnsureLoaded())
        return;
    unsaved_ = value;
    Commit();
}

void Wallet::AddMoney(int amount) {
    if (!EnsureLoaded())
        return;
    // Built on the target, not on money: with 50 committed and an unsaved 70, adding 10 writes 80.
    SetMoney(Saturate(static_cast<long long>(Target()) + amount));
    MoneyAmountChangedEvent.Raise(Money());
}

void Wallet::SpendMoney(int amount) {
    if (!EnsureLoaded())
        return;
    // One write of the clamped amount: a crash between two writes must not leave it negative.
    SetMoney(std::max(0, Saturate(static_cast<long long>(Target()) - amount)));
    MoneyAmountChangedEvent.Raise(Money());
}

void Wallet::Load() {
    const int stored = store_.GetInt(std::string(MONEY), 0);
    if (stored < 0 && status_)
        status_->Warn(fmt::format("save file '{}' holds negative money ({}); it counts as 0",
                                  store_.file().string(), stored));
    // Only the amount in memory is raised to 0; the stored value stays until the next write.
    money = std::max(stored, 0);
    isLoaded = true;
}

void Wallet::Save() {
    if (!EnsureLoaded())
        return;
    // With nothing pending the current amount becomes the target, since Commit needs unsaved_ to
    // hold a value.
    if (!unsaved_)
        unsaved_ = money;
    Commit();
}

bool Wallet::Commit() {
    const int target = *unsaved_;
    try {
        store_.SetInt(std::string(MONEY), target);
    } catch (const StoreError& e) {
        if (!status_)
            throw;
        // The retry reads unsaved_ when it runs, so it writes the newest target; if that has
        // landed in the meantime, there is nothing left to do.
        status_->Failed(MONEY, e, [this] {
            if (!unsaved_)
                return;
            store_.SetInt(std::string(MONEY), *unsaved_);
            money = *std::exchange(unsaved_, std::nullopt);
            MoneyAmountChangedEvent.Raise(money);
        });
        return false;
    }
    // Queued behind a failed commit: shown once it lands.
    if (store_.failing())
        return false;
    money = target;
    unsaved_.reset();
    return true;
}

void Wallet::FollowCommits() {
    if (!isLoaded)
        return;
    if (store_.failing()) {
        const int held = std::max(0, store_.DurableInt(std::string(MONEY), 0));
        // Nothing is pending and the file agrees with money, so the failure does not concern the
        // wallet.
        if (!unsaved_ && held == money)
            return;
        // If money went from 30 to 50 and the write failed, 50 becomes the target here and money
        // goes back to 30.
        if (!unsaved_)
            unsaved_ = money;
        money = held;
    } else {
        if (!unsaved_)
            return;
        money = *std::exchange(unsaved_, std::nullopt);
    }
    MoneyAmountChangedEvent.Raise(money);
}

void Wallet::Reflect(Fields& f) {
    f.Property<int>(
        "Money", [this] { return Money(); },
        [this](int value) {
            SetMoney(value);
            MoneyAmountChangedEvent.Raise(Money());
        });
    f("isLoaded", isLoaded);
}

}  // namespace teller
