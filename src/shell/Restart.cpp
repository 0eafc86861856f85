#include "shell/Restart.h"

#include "platform/di/ComponentRegistry.h"
#include "platform/runtime/Engine.h"
#include "platform/store/KeyValueStore.h"
#include "shell/LevelManager.h"

namespace teller {

TELLER_REGISTER_COMPONENT(Restart);

void Restart::Reflect(Fields& f) {
    f("_buttonRestart", _buttonRestart);
    f("_buttonClear", _buttonClear);
}

void Restart::Construct(KeyValueStore& store) {
    store_ = &store;
}

void Restart::OnEnable() {
    if (Button* b = _buttonRestart.Get())
        restartHandler_ = b->onClick.Add([this] { RestartScene(); });
    if (Button* b = _buttonClear.Get())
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
    store_->SaveDeleteAll();
    RestartScene();
}

}  // namespace teller
