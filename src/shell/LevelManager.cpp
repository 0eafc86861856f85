/*
 * Runs a level's course through the engine's time scale, the haptics and three events. LevelWin
 * and LevelLost only schedule LateWin and LateLost, which tell the listeners and stop time.
 * Construct has to come before these calls, since haptics_ and store_ are used unchecked.
 */
#include "shell/LevelManager.h"

#include "platform/di/ComponentRegistry.h"
#include "platform/runtime/Engine.h"
#include "platform/runtime/Invoke.h"
#include "platform/services/Haptics.h"
#include "platform/store/KeyValueStore.h"
#include "platform/world/SceneManager.h"

namespace teller {

TELLER_REGISTER_COMPONENT(LevelManager);

void ReloadActiveScene(Engine& engine) {
    SceneManager& scenes = engine.RequireSystem<SceneManager>();
    scenes.LoadSceneSingle(scenes.activeSceneName());
}

void LevelManager::Reflect(Fields& f) {
    f("LevelLoader", LevelLoader);
    f("_timeWaitLose", _timeWaitLose);
    f("_timeWaitWin", _timeWaitWin);
}

void LevelManager::Construct(Haptics& device, KeyValueStore& keyValueStore) {
    haptics_ = &device;
    store_ = &keyValueStore;
}

void LevelManager::OnCreate() {
    engine().time().SetTimeScale(0);
}

void LevelManager::LevelStart() {
    engine().time().SetTimeScale(1);
    haptics_->Success();
    OnLevelStart.Raise(*this);
}

void LevelManager::LevelWin() {
    haptics_->Success();
    // The delay counts game time, so it runs down only while the time scale is above 0.
    Invoke(*this, &LevelManager::LateWin, _timeWaitWin);
}

void LevelManager::LevelLost() {
    haptics_->Failure();
    Invoke(*this, &LevelManager::LateLost, _timeWaitLose);
}

void LevelManager::LateWin() {
    // Listeners run before the freeze, so a time scale set by one of them is overwritten by the 0
    // below.
    OnLevelWin.Raise(*this);
    engine().time().SetTimeScale(0);
}

void LevelManager::LateLost() {
    OnLevelLost.Raise(*this);
    engine().time().SetTimeScale(0);
}

void LevelManager::LoadNextLevel() {
    // The list is optional: without it the request is logged and the scene stays.
    if (LevelLoader)
        LevelLoader->LoadNextLevel(engine(), *store_);
    else
        engine().log().Error("LevelManager: no LevelLoader to load the next level from");
}

void LevelManager::RestartScene() {
    ReloadActiveScene(engine());
}

void LevelManager::ClearProgress() {
    store_->SaveDeleteAll();
}

}  // namespace teller
