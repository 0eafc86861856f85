/*
 * Connects level events and button clicks to panels and coins. Clicks go to the level manager, and
 * the panels change only when its start, win or lost event comes back, so a button never switches
 * a panel itself. Construct has to supply the manager and the store before OnStart, which uses the
 * manager unchecked.
 */
#include "shell/CanvasControl.h"

#include <string>

#include "platform/di/ComponentRegistry.h"
#include "platform/runtime/Engine.h"
#include "platform/store/KeyValueStore.h"
#include "shell/InGameUI.h"
#include "shell/LevelManager.h"

namespace teller {

TELLER_REGISTER_COMPONENT(CanvasControl);

void CanvasControl::Reflect(Fields& f) {
    f("_panelMenu", _panelMenu);
    f("_panelInGame", _panelInGame);
    f("_panelWin", _panelWin);
    f("_panelLost", _panelLost);
    f("_buttonPlay", buttonPlay_);
    f("_buttonNext", buttonNext_);
    f("_buttonRetry", buttonRetry_);
    f("_coinsPerWin", coinsPerWin_);
    f("ScInGameUi", ScInGameUi);
    f("CoinCount", CoinCount);
}

void CanvasControl::Construct(Ref<LevelManager> levelManager, KeyValueStore& store) {
    levelManager_ = levelManager;
    store_ = &store;
}

void CanvasControl::OnCreate() {
    HideAll();
    Show(_panelMenu);
}

void CanvasControl::OnStart() {
    // When the in-game panel is set, the InGameUI found on it replaces whatever reflection put in
    // ScInGameUi.
    if (GameObject* panel = _panelInGame.Get())
        ScInGameUi = Ref<InGameUI>(panel->GetComponent<InGameUI>());
    startHandler_ = levelManager_->OnLevelStart.Add([this](LevelManager&) { OnLevelStarted(); });
    winHandler_ = levelManager_->OnLevelWin.Add([this](LevelManager&) { OnLevelWon(); });
    lostHandler_ = levelManager_->OnLevelLost.Add([this](LevelManager&) { OnLevelLostShown(); });
    if (Button* b = buttonPlay_.Get())
        playClick_ = b->onClick.Add([this] { LevelStart(); });
    if (Button* b = buttonNext_.Get())
        nextClick_ = b->onClick.Add([this] {
            // The coins are paid and saved before the next level is requested.
            CoinUp(coinsPerWin_);
            LoadNextLevel();
        });
    if (Button* b = buttonRetry_.Get())
        retryClick_ = b->onClick.Add([this] { levelManager_->RestartScene(); });
}

void CanvasControl::HideAll() {
    // The list holds pointers, so the references themselves are not copied. Unset panels are
    // skipped.
    for (const Ref<GameObject>* panel : {&_panelMenu, &_panelInGame, &_panelWin, &_panelLost})
        if (GameObject* p = panel->Get())
            p->SetActive(false);
}

void CanvasControl::Show(const Ref<GameObject>& panel) {
    if (GameObject* p = panel.Get())
        p->SetActive(true);
}

void CanvasControl::OnLevelStarted() {
    // Hiding comes first, since HideAll would also switch off a panel that had just been shown.
    // Set then fills in the stored coins and level number.
    HideAll();
    Show(_panelInGame);
    if (InGameUI* ui = ScInGameUi.Get())
        ui->Set();
}

void CanvasControl::OnLevelWon() {
    engine().log().Info("Level Win");
    HideAll();
    Show(_panelWin);
}

void CanvasControl::OnLevelLostShown() {
    engine().log().Info("Level Lost");
    HideAll();
    Show(_panelLost);
}

void CanvasControl::CoinUp(int count) {
    // Adds to the stored total, not to the CoinCount field, so the store decides: 120 stored and a
    // count of 10 give 130, whatever the field held. The field and the counter text then follow
    // the saved value.
    CoinCount = store_->GetInt(kCoinCountKey, 0) + count;
    store_->SaveInt(kCoinCountKey, CoinCount);
    if (InGameUI* ui = ScInGameUi.Get(); ui && ui->CoinCounter)
        ui->CoinCounter->text = std::to_string(CoinCount);
}

void CanvasControl::LoadNextLevel() {
    levelManager_->LoadNextLevel();
}

void CanvasControl::LevelStart() {
    levelManager_->LevelStart();
}

}  // namespace teller
