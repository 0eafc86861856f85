/*
 * Shows one of two hints, records it in the store and hides it after a delay. OnStart hides both
 * and subscribes to the level manager's events; ShowTutor and the end of a level both go through
 * FalseTutor, so the two hints are not left showing together.
 */
#include "shell/Tutorial.h"

#include "platform/di/ComponentRegistry.h"
#include "platform/runtime/Awaiters.h"
#include "platform/runtime/Engine.h"
#include "platform/store/KeyValueStore.h"
#include "shell/LevelManager.h"

namespace teller {

TELLER_REGISTER_COMPONENT(Tutorial);

void Tutorial::Reflect(Fields& f) {
    f("_tutor1", _tutor1);
    f("_tutor2", _tutor2);
    f("_tutorOnLevelStart", tutorOnLevelStart_);
}

void Tutorial::Construct(Ref<LevelManager> levelManager, KeyValueStore& store) {
    levelManager_ = levelManager;
    store_ = &store;
}

void Tutorial::OnStart() {
    FalseTutor();
    LevelManager* m = levelManager_.Get();
    if (!m)
        return;
    // 0 means no hint at level start, so no subscription is made for it.
    if (tutorOnLevelStart_ != 0)
        startHandler_ =
            m->OnLevelStart.Add([this](LevelManager&) { ShowTutor(tutorOnLevelStart_); });
    winHandler_ = m->OnLevelWin.Add([this](LevelManager&) { FalseTutor(); });
    lostHandler_ = m->OnLevelLost.Add([this](LevelManager&) { FalseTutor(); });
}

void Tutorial::ShowTutor(int x) {
    // Hiding comes first, even when the hint asked for was shown before: that call then just
    // clears the screen.
    FalseTutor();
    KeyValueStore& store = *store_;
    if (x == 2 && store.GetInt(kTutor2Key, 0) == 0) {
        if (GameObject* t = _tutor2.Get())
            t->SetActive(true);
        // From here on the key reads 1, which fails the test above on later calls, also after a
        // restart of the game.
        store.SaveInt(kTutor2Key, 1);
    } else if (x == 1 && store.GetInt(kTutor1Key, 0) == 0) {
        if (GameObject* t = _tutor1.Get())
            t->SetActive(true);
        store.SaveInt(kTutor1Key, 1);
    }
    HideLater().Forget();
}

void Tutorial::FalseTutor() {
    if (GameObject* t = _tutor1.Get())
        t->SetActive(false);
    if (GameObject* t = _tutor2.Get())
        t->SetActive(false);
}

Task<> Tutorial::HideLater() {
    // The destroy token ends the wait with the component, so FalseTutor is not run on a destroyed
    // one.
    co_await Delay(engine().scheduler(), kShowSeconds, DestroyToken());
    FalseTutor();
}

}  // namespace teller
