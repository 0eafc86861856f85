/*
 * Connects two optional buttons to reloading the active scene and to wiping the store. The
 * handlers live from OnEnable to OnDisable, so a disabled component does not react to clicks.
 */
#include "shell/Restart.h"

#include "platform/di/ComponentRegistry.h"
#include "platform/runtime/Engine.h"
#include "platform/store/KeyValueStore.h"
#include "shell/LevelManager.h"

namespace teller {

TELLER_REGISTER_COMPONENT(Restart);

void Restart::Reflect(Fields& f) {
    f("_buttonRestart", buttonRestart_);
    f("_buttonClear", buttonClear_);
}

void Restart::Construct(KeyValueStore& store) {
    store_ = &store;
}

void Restart::OnEnable() {
    if (Button* b = buttonRestart_.Get())
        restartHandler_ = b->onClick.Add([this] { RestartScene(); });
    if (Button* b = buttonClear_.Get())
        clearHandler_ = b->onClick.Add([this] { ClearPrefs(); });
}

void Restart::OnDisable() {
    restartHandler_.Reset();
    clearHandler_.Reset();
}

void Restart::RestartScene() {
    ReloadActiveScene(engine());
}

void Restart::ClearPrefs() {
    // The wipe comes before the reload is asked for, so the reloaded scene starts from an empty
    // store.
    store_->SaveDeleteAll();
    RestartScene();
}

}  // namespace teller
