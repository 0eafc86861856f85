#pragma once
// Restart: reloads the level, or wipes every stored key first ("start over"), for buttons.
// `_buttonRestart` and `_buttonClear` (either may be absent) are wired to the two operations.

#include "platform/base/Event.h"
#include "platform/scene/Component.h"
#include "platform/ui/Button.h"

namespace teller {

class KeyValueStore;

class Restart : public Component {
public:
    TELLER_COMPONENT(Restart)
    void Reflect(Fields& f) override;
    void Construct(KeyValueStore& store);

    void RestartScene();
    // Deletes every stored key (the game's money and level count included), then reloads.
    void ClearPrefs();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    Ref<Button> buttonRestart_;
    Ref<Button> buttonClear_;
    Subscription restartHandler_;
    Subscription clearHandler_;
    KeyValueStore* store_ = nullptr;
};

}  // namespace teller
