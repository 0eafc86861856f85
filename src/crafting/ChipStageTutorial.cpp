/*
 * Shows the finger hint and records when it has been followed. The stored value decides at the
 * start whether a finger is made at all; after that, the finger's presence is the state that
 * counts. A stick push, a tap, a snapped chip and the unsaved close all go through RemoveFinger,
 * and only the first to arrive has an effect.
 */
#include "crafting/ChipStageTutorial.h"

#include "core/SpawnFactory.h"
#include "crafting/CreditCardBehaviour.h"
#include "crafting/TutorialFinger.h"
#include "platform/di/ComponentRegistry.h"
#include "platform/physics/Collider.h"
#include "platform/runtime/Awaiters.h"
#include "platform/runtime/Engine.h"
#include "platform/scene/Scene.h"
#include "platform/scene/TemplateChecks.h"
#include "platform/store/KeyValueStore.h"
#include "platform/ui/FloatingJoystick.h"

namespace teller {

TELLER_REGISTER_COMPONENT(ChipStageTutorial);

void ChipStageTutorial::Construct(SpawnFactory& spawnFactory, FloatingJoystick& stick,
                                  KeyValueStore& keyValueStore) {
    factory = &spawnFactory;
    joystick = &stick;
    store_ = &keyValueStore;
}

void ChipStageTutorial::Validate(FieldErrors& errors) const {
    RequireComponentOn<TutorialFinger>(errors, "fingerTemplate", fingerTemplate_);
}

void ChipStageTutorial::Reflect(Fields& f) {
    f("fingerTemplate", fingerTemplate_);
    f("finger", finger);
    f("tutorialPassed", tutorialPassed);
    f("tutorialStarted", tutorialStarted);
}

Task<> ChipStageTutorial::StartTutorial(CreditCardBehaviour& creditCard) {
    // A store without the entry gives 0 and Save writes 1, so a value other than 0 skips the hint.
    tutorialPassed = Load();
    if (tutorialPassed != 0)
        co_return;
    const Vec3 start = creditCard.FingerStartPosition->transform().position();
    const Vec3 target = creditCard.FingerTargetPosition->transform().position();
    TutorialFinger& made =
        factory->CreateObject<TutorialFinger>(fingerTemplate_, start, math::kIdentity);
    finger = Ref<TutorialFinger>(&made);
    made.Initialize(start, target);
    tutorialStarted = true;
    ListenForTap(true);
    // Only a push right or up follows the hint; it also ends when the finger is taken away.
    const FloatingJoystick* stick = joystick;
    const TutorialFinger* shown = &made;
    // The wait hangs on the finger's token, not this component's, because a tap or a snap can
    // remove the finger while this component lives on.
    co_await WaitUntil(
        engine().scheduler(), [stick] { return stick->Horizontal() > 0 || stick->Vertical() > 0; },
        shown->DestroyToken());
    FinishTutorial();
}

// Returns true only to the call that takes the finger away. The pending check covers a finger
// already marked for destruction, and the reset makes later calls return false.
bool ChipStageTutorial::RemoveFinger() {
    TutorialFinger* shown = finger.Get();
    if (!shown || shown->gameObject().isDestroyPending())
        return false;
    scene().Destroy(shown->gameObject());
    finger.Reset();
    ListenForTap(false);
    return true;
}

void ChipStageTutorial::ListenForTap(bool on) {
    if (Collider* area = gameObject().GetComponent<Collider>())
        area->SetEnabled(on);
}

// Nothing is saved unless a finger was showing, so a chip that snaps after the hint has closed
// causes no second write.
void ChipStageTutorial::FinishTutorial() {
    if (!RemoveFinger())
        return;
    Save();
    tutorialStarted = false;
}

void ChipStageTutorial::FinishTutorialWithoutSaving() {
    if (!RemoveFinger())
        return;
    tutorialStarted = false;
}

void ChipStageTutorial::Save() {
    store_->SaveInt(tutorialState, 1);
}

int ChipStageTutorial::Load() const {
    return store_->GetInt(tutorialState, 0);
}

}  // namespace teller
