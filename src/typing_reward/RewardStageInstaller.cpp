/*
 * Tells the container where to get each object of the reward step: all but one are looked up in
 * the scene, and PinCheck is created by the container.
 */
#include "typing_reward/RewardStageInstaller.h"

#include "core/PointCounter.h"
#include "platform/di/Container.h"
#include "typing_reward/PinCheck.h"
#include "typing_reward/PinStageUI.h"
#include "typing_reward/RewardPanels.h"
#include "typing_reward/RewardStage.h"
#include "typing_reward/WalletDisplayerUI.h"

namespace teller {

TELLER_REGISTER_INSTALLER(RewardStageInstaller);

void RewardStageInstaller::InstallBindings(di::Container& c) {
    BindRewardStage(c);
    BindWalletDisplayer(c);
    BindPinStageUI(c);
    BindPinCheck(c);
    BindRewardUI(c);
    BindPointCounter(c);
}

void RewardStageInstaller::BindRewardStage(di::Container& c) {
    // The stage is bound both as its own class and as its contract, so other code can ask for
    // either.
    c.BindFromScene<RewardStage>();
    c.BindFromScene<RewardStageContract>();
}

void RewardStageInstaller::BindWalletDisplayer(di::Container& c) {
    c.BindFromScene<WalletDisplayerUI>();
    c.BindFromScene<WalletDisplayContract>();
}

void RewardStageInstaller::BindPinStageUI(di::Container& c) {
    c.BindFromScene<PinStageUI>();
}
void RewardStageInstaller::BindPinCheck(di::Container& c) {
    // PinCheck is no scene component and has to be constructed. The PIN panel that draws the code
    // and the typer that checks it must receive the same instance, or the check would compare
    // against another PIN.
    c.BindNew<PinCheck>();
}
void RewardStageInstaller::BindRewardUI(di::Container& c) {
    c.BindFromScene<RewardUI>();
}
void RewardStageInstaller::BindPointCounter(di::Container& c) {
    c.BindFromScene<PointCounter>();
}

}  // namespace teller
