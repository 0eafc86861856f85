#pragma once
// LevelManager: starts, wins and loses a level of the shell, and freezes game time in between.
//
// Created with game time frozen (time scale 0); LevelStart lets it run and raises OnLevelStart.
// LevelWin and LevelLost pulse the haptics at once and raise their event after their delay of
// game time (the level plays on meanwhile), then freeze time again. Neither starts the next
// level; a button does (CanvasControl). The shell's other classes get it injected: the scene's
// installer binds it from the scene. The haptics it pulses and the store it clears come through
// its own Construct.

#include "platform/base/Event.h"
#include "platform/reflect/Asset.h"
#include "platform/scene/Component.h"
#include "shell/LevelLoader.h"

namespace teller {

class Haptics;
class KeyValueStore;

class LevelManager : public Component {
public:
    TELLER_COMPONENT(LevelManager)
    void Reflect(Fields& f) override;
    void Construct(Haptics& haptics, KeyValueStore& store);

    Event<LevelManager&> OnLevelStart;
    Event<LevelManager&> OnLevelWin;
    Event<LevelManager&> OnLevelLost;

    Asset<::teller::LevelLoader> LevelLoader;

    void LevelStart();
    void LevelWin();
    void LevelLost();
    void LoadNextLevel();
    // Loads the active scene again.
    void RestartScene();
    // Deletes every stored key, the game's money and level count included.
    void ClearProgress();

protected:
    void OnCreate() override;

private:
    void LateWin();
    void LateLost();

    float _timeWaitLose = 0;
    float _timeWaitWin = 0;
    Haptics* haptics_ = nullptr;
    KeyValueStore* store_ = nullptr;
};

// Loads the active scene again by its name (LevelManager and Restart share it).
void ReloadActiveScene(Engine& engine);

}  // namespace teller
