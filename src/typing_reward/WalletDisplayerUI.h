#pragma once
// WalletDisplayerUI: the money counter on screen, and where earned money visibly arrives. It
// always shows the wallet's amount; a payment sends money notes one after another from a start
// point to the counter, each crediting its share when it lands.

#include "core/Result.h"
#include "core/StageContracts.h"
#include "core/UIHandlerBase.h"
#include "platform/feedback/FeedbackPlayer.h"
#include "platform/runtime/Tween.h"
#include "platform/ui/Text.h"

namespace teller {

class SpawnFactory;
class Wallet;

class WalletDisplayerUI : public UIHandlerBase, public WalletDisplayContract {
public:
    TELLER_COMPONENT(WalletDisplayerUI)
    void Construct(SpawnFactory& factory, Wallet& wallet);
    void Reflect(Fields& f) override;
    void Validate(FieldErrors& errors) const override;

    Task<> Emerge() override;
    Task<> Dissappear() override;
    // Pays the reward in the grade's number of notes; done once the last note is sent off and
    // the pause after it has passed, while the notes may still be flying.
    Task<> GiveReward(Result result, int reward);
    // Credits one note that has landed.
    void ReciveMoney(int amount);

    // The share of each of `amount` notes paying `reward`: the last note also carries the
    // remainder, so the notes together pay exactly the reward shown.
    static int ShareOf(int note, int amount, int reward);

protected:
    void OnCreate() override;

private:
    Task<> SpawnMoney(int amount, int reward);
    void UpdateMoney(int newValue);

    Ref<Text> moneyLabel;
    Ref<GameObject> moneyTemplate;
    Ref<GameObject> origin;
    Ref<GameObject> targetParent;
    float timeToMove = 0;
    int loopsIfBad = 0;
    int loopsIfMedium = 0;
    int loopsIfGood = 0;
    Ref<FeedbackPlayer> noteLandedFeedback_;
    SpawnFactory* factory = nullptr;
    Wallet* wallet = nullptr;
    Subscription onMoneyChanged_;
    // Each landing note shakes from here, so overlapping shakes never leave the display
    // squeezed.
    Vec3 restScale_{1};
    Tween shake_;
};

}  // namespace teller
