#include "typing_reward/TypingStageInstaller.h"

#include "platform/di/Container.h"
#include "typing_reward/TypingStage.h"

namespace teller {

TELLER_REGISTER_INSTALLER(TypingStageInstaller);

void TypingStageInstaller::InstallBindings(di::Container& c) {
    BindTypingStage(c);
}

void TypingStageInstaller::BindTypingStage(di::Container& c) {
    c.BindFromScene<TypingStage>();
    c.BindFromScene<TypingStageContract>();
}

}  // namespace teller
