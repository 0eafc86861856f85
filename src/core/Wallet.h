#pragma once
// Wallet: the player's money, kept in the persistent store under "MONEY".
//
// The store is read lazily, on the first operation; every change is written at once and then
// announced through MoneyAmountChangedEvent with the new amount.

#include <string_view>

#include "platform/base/Event.h"
#include "platform/reflect/Fields.h"

namespace teller {

class KeyValueStore;
namespace di {
class Container;
}

class Wallet {
public:
    static constexpr std::string_view kTypeName = "Wallet";
    static constexpr std::string_view MONEY = "MONEY";

    explicit Wallet(KeyValueStore& store) : store_(store) {}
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

    KeyValueStore& store_;
    int money = 0;
    bool isLoaded = false;
};

}  // namespace teller
