#include "typing_reward/RewardStage.h"

#include "core/LevelCounter.h"
#include "core/PointCounter.h"
#include "core/CameraMover.h"
#include "platform/di/ComponentRegistry.h"

namespace teller {

TELLER_REGISTER_COMPONENT(RewardStage);

void RewardStage::Construct(CameraMover& mover, PointCounter& points, LevelCounter& levels) {
    cameraMover = &mover;
    pointCounter = &points;
    counter = &levels;
}

void RewardStage::Reflect(Fields& f) {
    f("rewardIfBad", rewardIfBad);
    f("rewardIfMedium", rewardIfMedium);
    f("rewardIfGood", rewardIfGood);
}

Task<> RewardStage::StartRewardStageAsync(CreditCardContract&, ClientContract&) {
    co_await cameraMover->LookAtRoomAsync();
}

Task<> RewardStage::ClearStage() {
    pointCounter->Reset();
    co_await cameraMover->LookAtRoomAsync();
}

}  // namespace teller
