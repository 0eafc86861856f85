#include "core/Wallet.h"

#include <algorithm>
#include <limits>

#include "platform/di/Container.h"
#include "platform/store/KeyValueStore.h"

namespace teller {

namespace {
// Money never wraps around: a sum past the int range stops at its end.
int Saturate(long long value) {
    return static_cast<int>(std::clamp<long long>(value, std::numeric_limits<int>::min(),
                                                  std::numeric_limits<int>::max()));
}
}  // namespace

Wallet::Wallet(di::Container& container) : store_(container.Resolve<KeyValueStore>(kTypeName)) {}

int Wallet::Money() {
    if (!isLoaded)
        Load();
    return money;
}

void Wallet::SetMoney(int value) {
    if (!isLoaded)
        Load();
    money = value;
    Save();
}

void Wallet::AddMoney(int amount) {
    if (!isLoaded)
        Load();
    SetMoney(Saturate(static_cast<long long>(money) + amount));
    Save();
    MoneyAmountChangedEvent.Raise(Money());
}

void Wallet::SpendMoney(int amount) {
    if (!isLoaded)
        Load();
    SetMoney(Saturate(static_cast<long long>(money) - amount));
    if (Money() < 0)
        SetMoney(0);
    Save();
    MoneyAmountChangedEvent.Raise(Money());
}

void Wallet::Load() {
    money = store_.GetInt(std::string(MONEY), 0);
    isLoaded = true;
}

void Wallet::Save() {
    if (!isLoaded)
        Load();
    store_.SetInt(std::string(MONEY), money);
}

void Wallet::Reflect(Fields& f) {
    int current = Money();
    f("Money", current);
    f("isLoaded", isLoaded);
}

}  // namespace teller
