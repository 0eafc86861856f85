#pragma once
// Tutorial: two hints, each shown at most once per installation (stored under "_tutor1" and
// "_tutor2"), and hidden again 5 seconds of game time after any ShowTutor. With
// `_tutorOnLevelStart` set to 1 or 2, that hint is asked for when the level starts; a level
// that ends hides the hints, since game time (and so their timer) then stands still.

#include <string_view>

#include "platform/base/Event.h"
#include "platform/base/Object.h"
#include "platform/runtime/Task.h"
#include "platform/scene/Component.h"

namespace teller {

class KeyValueStore;
class LevelManager;

class Tutorial : public Component {
public:
    TELLER_COMPONENT(Tutorial)
    static constexpr std::string_view kTutor1Key = "_tutor1";
    static constexpr std::string_view kTutor2Key = "_tutor2";
    static constexpr float kShowSeconds = 5;

    void Reflect(Fields& f) override;
    void Construct(Ref<LevelManager> levelManager, KeyValueStore& store);

    void ShowTutor(int x);
    void FalseTutor();

protected:
    void OnStart() override;

private:
    Task<> HideLater();

    Ref<GameObject> _tutor1;
    Ref<GameObject> _tutor2;
    int tutorOnLevelStart_ = 0;
    Ref<LevelManager> levelManager_;
    KeyValueStore* store_ = nullptr;
    Subscription startHandler_, winHandler_, lostHandler_;
};

}  // namespace teller
