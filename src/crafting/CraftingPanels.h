#pragma once
// The crafting panels. Each crafting stage waits for the player to say the card is done: the
// grinding, chip and paint panels carry that button, shown by their stage's start event; the
// joystick panel carries the floating on-screen joystick from the start of grinding to the end of
// the chip stage.

#include "core/UIHandlerBase.h"

namespace teller {

class ChipStage;
class GrindingStage;
class PaintStage;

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

private:
    Ref<Button> nextStageButton;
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

}  // namespace teller
