#pragma once
// MoneyBehaviour: one flying money note. It grows to full size while it flies onto the wallet
// display's target, hands its amount to the display when it lands and destroys itself. The
// flight starts by itself before the note's first frame.

#include "platform/runtime/Task.h"
#include "platform/scene/Component.h"

namespace teller {

class WalletDisplayerUI;

class MoneyBehaviour : public Component {
public:
    TELLER_COMPONENT(MoneyBehaviour)
    void Construct(WalletDisplayerUI& walletUI);
    void Reflect(Fields& f) override;
    void Validate(FieldErrors& errors) const override;

    int MoneyAmount = 0;

protected:
    void OnStart() override { FlyAsync().Forget(); }

private:
    Task<> FlyAsync();

    float timeToMove = 0;
    WalletDisplayerUI* walletUI = nullptr;
};

}  // namespace teller
