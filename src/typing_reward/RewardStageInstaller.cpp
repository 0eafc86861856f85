#include "typing_reward/RewardStageInstaller.h"

#include "core/PointCounter.h"
#include "platform/di/Container.h"

namespace teller {

TELLER_REGISTER_INSTALLER(RewardStageInstaller);

void RewardStageInstaller::InstallBindings(di::Container& c) {
    BindPointCounter(c);
}

void RewardStageInstaller::BindPointCounter(di::Container& c) {
    c.BindFromScene<PointCounter>();
}

}  // namespace teller
