#pragma once
// WalletDisplayerUI: the money counter on screen, and where earned money visibly arrives. It
// always shows the wallet's amount; a payment sends money notes one after another from a start
// point to the counter, each crediting its share when it lands.

#include "core/StageContracts.h"
#include "core/UIHandlerBase.h"
#include "platform/ui/Text.h"

namespace teller {

class SpawnFactory;
class Wallet;

class WalletDisplayerUI : public UIHandlerBase, public WalletDisplayContract {
public:
    TELLER_COMPONENT(WalletDisplayerUI)
    void Construct(SpawnFactory& factory, Wallet& wallet);
    void Reflect(Fields& f) override;

    Task<> Emerge() override;
    Task<> Dissappear() override;

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    void UpdateMoney(int newValue);

    Ref<Text> moneyLabel;
    SpawnFactory* factory = nullptr;
    Wallet* wallet = nullptr;
    HandlerId onMoneyChanged_ = 0;
};

}  // namespace teller
