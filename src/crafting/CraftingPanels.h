#pragma once
// The crafting panels. Each crafting stage waits for the player to say the card is done: the
// grinding, chip and paint panels carry that button, shown by their stage's start event; the
// joystick panel carries the floating on-screen joystick from the start of grinding to the end of
// the chip stage.

#include <string>

#include "core/UIHandlerBase.h"
#include "platform/runtime/Tween.h"

namespace teller {

class ButtonPulse;
class ChipStage;
class GrindingStage;
class Image;
class PaintStage;
class Text;

class CompleteGrindingUI : public UIHandlerBase {
public:
    TELLER_COMPONENT(CompleteGrindingUI)
    void Construct(GrindingStage& grindingStage);
    void Reflect(Fields& f) override;
    Task<> Emerge() override;

private:
    Ref<Button> nextStageButton;
    GrindingStage* grindingStage = nullptr;
};

class ChipStageUI : public UIHandlerBase {
public:
    TELLER_COMPONENT(ChipStageUI)
    void Construct(ChipStage& chipStage);
    void Reflect(Fields& f) override;
    Task<> Emerge() override;

protected:
    // Once the chip has seated, the button pulses.
    void Update() override;

private:
    Ref<Button> nextStageButton;
    Ref<ButtonPulse> donePulse_;
    ChipStage* chipStage = nullptr;
};

class PaintStageUI : public UIHandlerBase {
public:
    TELLER_COMPONENT(PaintStageUI)
    void Construct(PaintStage& paintStage);
    void Reflect(Fields& f) override;
    Task<> Emerge() override;

private:
    Ref<Button> continueButton;
    PaintStage* paintStage = nullptr;
};

class JoystickControlUI : public UIHandlerBase {
public:
    TELLER_COMPONENT(JoystickControlUI)
    void Construct(GrindingStage& grindingStage, ChipStage& chipStage);
    Task<> Emerge() override;
    Task<> Disappear();

private:
    GrindingStage* grindingStage = nullptr;
    ChipStage* chipStage = nullptr;
    Subscription onChipFinish_;
};

// ButtonPulse: a button that swells and settles again and again, to say "press me now". Its
// panel starts and stops it; it stops by itself, back at its resting size, when switched off.
class ButtonPulse : public Component {
public:
    TELLER_COMPONENT(ButtonPulse)
    void Reflect(Fields& f) override;

    void StartPulse();
    void StopPulse();

    bool isPulsing = false;

protected:
    void OnDisable() override;

private:
    float growth_ = 0;  // share of its size the button grows at the top of a pulse
    float time_ = 0;    // seconds of one pulse
    Tween pulse_;
    Vec3 restingScale_{1};
};

// GrindingProgressUI: the bar on the grinding panel that shows the share of the card's rough
// pieces still on it, counted down in its label, and the pulse of the DONE button once none is
// left. It reads the card each frame while the panel shows; it ends nothing itself.
class GrindingProgressUI : public Component {
public:
    TELLER_COMPONENT(GrindingProgressUI)
    void Construct(GrindingStage& grindingStage);
    void Reflect(Fields& f) override;

protected:
    void Update() override;

private:
    Ref<Image> fill;
    Ref<Text> label_;
    std::string leftFormat_;  // "{0}" is the number of pieces left
    std::string doneText_;
    Ref<ButtonPulse> donePulse_;
    GrindingStage* grindingStage = nullptr;
};

}  // namespace teller
