#pragma once
// CanvasControl: the shell's screen layer. It shows one of four panels as the level manager
// reports: the menu until a level starts, the in-game panel while it plays, the win or the lost
// panel once the level is over; and it keeps the player's coins under "CoinCount".
//
// Its buttons: `_buttonPlay` (menu) starts the level; `_buttonNext` (win) pays `_coinsPerWin`
// coins and loads the next level; `_buttonRetry` (lost) plays the level again. Any may be absent.

#include <string_view>

#include "platform/base/Event.h"
#include "platform/base/Object.h"
#include "platform/scene/Component.h"
#include "platform/ui/Button.h"

namespace teller {

class InGameUI;
class KeyValueStore;
class LevelManager;

class CanvasControl : public Component {
public:
    TELLER_COMPONENT(CanvasControl)
    static constexpr std::string_view kCoinCountKey = "CoinCount";

    void Reflect(Fields& f) override;
    void Construct(Ref<LevelManager> levelManager, KeyValueStore& store);

    void CoinUp(int count);
    void LoadNextLevel();
    void LevelStart();

    Ref<InGameUI> ScInGameUi;
    int CoinCount = 0;

protected:
    void OnCreate() override;
    void OnStart() override;

private:
    void HideAll();
    void Show(const Ref<GameObject>& panel);
    void OnLevelStarted();
    void OnLevelWon();
    void OnLevelLostShown();

    Ref<LevelManager> levelManager_;
    KeyValueStore* store_ = nullptr;
    Ref<GameObject> _panelMenu;
    Ref<GameObject> _panelInGame;
    Ref<GameObject> _panelWin;
    Ref<GameObject> _panelLost;
    Ref<Button> buttonPlay_;
    Ref<Button> buttonNext_;
    Ref<Button> buttonRetry_;
    int coinsPerWin_ = 0;

    Subscription startHandler_, winHandler_, lostHandler_;
    Subscription playClick_, nextClick_, retryClick_;
};

}  // namespace teller
