#pragma once
// ChipStageTutorial: the first-time hint of the chip stage.
//
// A finger glides over the card from its start anchor to its target anchor until the player
// pushes the joystick right or up (or taps the hint's collider); then the hint is stored as
// passed under "TutorialPassed" and never shown again, also in later runs. A hint the chip stage
// leaves unfinished is closed without being stored and comes back at the next chip stage.

#include "core/StageContracts.h"
#include "platform/input/PointerListener.h"
#include "platform/runtime/SequenceComponent.h"

namespace teller {

class CreditCardBehaviour;
class FloatingJoystick;
class KeyValueStore;
class SpawnFactory;
class TutorialFinger;

class ChipStageTutorial : public SequenceComponent,
                          public ChipTutorialContract,
                          public PointerListener {
public:
    TELLER_COMPONENT(ChipStageTutorial)
    static constexpr const char* tutorialState = "TutorialPassed";

    void Construct(SpawnFactory& factory, FloatingJoystick& joystick, KeyValueStore& store);
    void Reflect(Fields& f) override;
    void Validate(FieldErrors& errors) const override;

    Task<> StartTutorial(CreditCardBehaviour& creditCard);
    void FinishTutorial();
    void FinishTutorialWithoutSaving() override;
    void Save();
    int Load() const;

    void OnPointerDown(const PointerEvent&) override { FinishTutorial(); }

    TutorialFinger* currentFinger() const { return finger.Get(); }

private:
    bool RemoveFinger();
    // The collider that hears a tap on the hint listens only while the finger shows.
    void ListenForTap(bool on);

    Ref<GameObject> fingerTemplate_;
    Ref<TutorialFinger> finger;
    int tutorialPassed = 0;
    SpawnFactory* factory = nullptr;
    FloatingJoystick* joystick = nullptr;
    KeyValueStore* store_ = nullptr;
};

}  // namespace teller
