#include "typing_reward/RewardStageInstaller.h"

#include "core/PointCounter.h"
#include "platform/di/Container.h"
#include "typing_reward/RewardStage.h"
#include "typing_reward/WalletDisplayerUI.h"

namespace teller {

TELLER_REGISTER_INSTALLER(RewardStageInstaller);

void RewardStageInstaller::InstallBindings(di::Container& c) {
    BindRewardStage(c);
    BindWalletDisplayer(c);
    BindPointCounter(c);
}

void RewardStageInstaller::BindRewardStage(di::Container& c) {
    c.BindFromScene<RewardStage>();
    c.BindFromScene<RewardStageContract>();
}

void RewardStageInstaller::BindWalletDisplayer(di::Container& c) {
    c.BindFromScene<WalletDisplayerUI>();
    c.BindFromScene<WalletDisplayContract>();
}

void RewardStageInstaller::BindPointCounter(di::Container& c) {
    c.BindFromScene<PointCounter>();
}

}  // namespace teller
