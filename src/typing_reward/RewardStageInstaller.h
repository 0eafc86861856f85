#pragma once
// RewardStageInstaller: the game scene's bindings for the reward end of a level: the stage, the
// wallet display, the PIN panel and its check, the reward panel and the points.

#include "platform/di/Installer.h"

namespace teller {

class RewardStageInstaller : public di::Installer {
public:
    void InstallBindings(di::Container& container) override;

private:
    void BindRewardStage(di::Container& c);
    void BindWalletDisplayer(di::Container& c);
    void BindPinStageUI(di::Container& c);
    void BindPinCheck(di::Container& c);
    void BindRewardUI(di::Container& c);
    void BindPointCounter(di::Container& c);
};

}  // namespace teller
