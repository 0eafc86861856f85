#pragma once
// Wallet: the player's money, kept in the persistent store under "MONEY".
//
// The store is read lazily, on the first operation; every change is written at once and then
// announced through MoneyAmountChangedEvent with the new amount. A spend is clamped at 0 before
// it is written, so the store never holds a negative amount; one found there (written by an
// older build) reads as 0, with a warning naming the file.
//
// `Money` is always the amount last committed (or read). A change whose write fails is kept as
// the unsaved target and reported to SaveStatus with a retry; later changes build on that target,
// and the retry commits it, announces it and makes it the money. So a failed save never shows or
// keeps less money than the file holds, and never loses a change the player made.
//
// When the store commits on a writer thread, a change is the money at once and its failure comes
// frames later: the wallet then goes back to what the file holds, keeps the change as the unsaved
// target and announces the amount, and the first commit that lands after it makes the target
// the money again.

#include <optional>
#include <string_view>

#include "platform/base/Event.h"
#include "platform/reflect/Fields.h"

namespace teller {

class KeyValueStore;
class SaveStatus;
namespace di {
class Container;
}

class Wallet {
public:
    static constexpr std::string_view kTypeName = "Wallet";
    static constexpr std::string_view MONEY = "MONEY";

    // Without a SaveStatus a failed write throws StoreError to the caller.
    explicit Wallet(KeyValueStore& store, SaveStatus* status = nullptr);
    explicit Wallet(di::Container& container);

    int Money();
    void AddMoney(int amount);
    void SpendMoney(int amount);
    void Load();
    void Save();

    Event<int> MoneyAmountChangedEvent;

    void Reflect(Fields& f);

private:
    void SetMoney(int value);
    // Loads when not yet loaded; false when the stored value could not be read (reported).
    bool EnsureLoaded();
    // What the money will be once every change so far is on disk.
    int Target() const { return unsaved_.value_or(money); }
    // Writes the target; true when it landed.
    bool Commit();
    // A background commit failed, or one landed after a failure.
    void FollowCommits();

    KeyValueStore& store_;
    SaveStatus* status_;
    int money = 0;
    bool isLoaded = false;
    std::optional<int> unsaved_;
    Subscription commits_;
};

}  // namespace teller
