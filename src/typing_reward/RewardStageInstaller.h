#pragma once
// RewardStageInstaller: the game scene's bindings for the reward end of a level.

#include "platform/di/Installer.h"

namespace teller {

class RewardStageInstaller : public di::Installer {
public:
    void InstallBindings(di::Container& container) override;

private:
    void BindRewardStage(di::Container& c);
    void BindWalletDisplayer(di::Container& c);
    void BindPointCounter(di::Container& c);
};

}  // namespace teller
