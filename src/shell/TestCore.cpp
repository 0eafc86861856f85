/*
 * Turns a press on the object into one call on the injected level manager, chosen by the authored
 * TypeButton.
 */
#include "shell/TestCore.h"

#include "platform/di/ComponentRegistry.h"
#include "platform/runtime/Engine.h"
#include "shell/LevelManager.h"

namespace teller {

TELLER_REGISTER_COMPONENT(TestCore);

void TestCore::Reflect(Fields& f) {
    f("TypeButton", TypeButton);
}

void TestCore::Construct(Ref<LevelManager> levelManager) {
    levelManager_ = levelManager;
}

void TestCore::OnPointerDown(const PointerEvent&) {
    switch (TypeButton) {
        // The enum is written with its full path because the member TypeButton hides the type's
        // name inside the class.
        case ::teller::TypeButton::Win:
            levelManager_->LevelWin();
            break;
        case ::teller::TypeButton::Lose:
            levelManager_->LevelLost();
            break;
        case ::teller::TypeButton::Restart:
            levelManager_->RestartScene();
            break;
    }
}

}  // namespace teller
