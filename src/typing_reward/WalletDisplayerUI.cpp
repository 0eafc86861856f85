#include "typing_reward/WalletDisplayerUI.h"

#include <string>

#include "core/SpawnFactory.h"
#include "core/Wallet.h"
#include "platform/di/ComponentRegistry.h"

namespace teller {

TELLER_REGISTER_COMPONENT(WalletDisplayerUI);

void WalletDisplayerUI::Construct(SpawnFactory& spawnFactory, Wallet& playerWallet) {
    factory = &spawnFactory;
    wallet = &playerWallet;
    onMoneyChanged_ =
        wallet->MoneyAmountChangedEvent.Add([this](int value) { UpdateMoney(value); });
}

void WalletDisplayerUI::Reflect(Fields& f) {
    UIHandlerBase::Reflect(f);
    f("moneyLabel", moneyLabel);
}

void WalletDisplayerUI::OnCreate() {
    // Reading the amount loads the wallet from the store if nothing has yet.
    UpdateMoney(wallet->Money());
}

void WalletDisplayerUI::OnDestroy() {
    if (wallet)
        wallet->MoneyAmountChangedEvent.Remove(onMoneyChanged_);
}

Task<> WalletDisplayerUI::Emerge() {
    co_await EmergeWithScale();
}

Task<> WalletDisplayerUI::Dissappear() {
    co_await DisappearWithScale();
}

void WalletDisplayerUI::UpdateMoney(int newValue) {
    if (moneyLabel)
        moneyLabel->text = std::to_string(newValue);
}

}  // namespace teller
