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

protected:
    void OnDestroy() override;

private:
    Ref<Button> nextStageButton;
    GrindingStage* grindingStage = nullptr;
    HandlerId onStart_ = 0;
};

class ChipStageUI : public UIHandlerBase {
public:
    TELLER_COMPONENT(ChipStageUI)
    void Construct(ChipStage& chipStage);
    void Reflect(Fields& f) override;
    Task<> Emerge() override;

protected:
    void OnDestroy() override;

private:
    Ref<Button> nextStageButton;
    ChipStage* chipStage = nullptr;
    HandlerId onStart_ = 0;
};

class PaintStageUI : public UIHandlerBase {
public:
    TELLER_COMPONENT(PaintStageUI)
    void Construct(PaintStage& paintStage);
    void Reflect(Fields& f) override;
    Task<> Emerge() override;

protected:
    void OnDestroy() override;

private:
    Ref<Button> continueButton;
    PaintStage* paintStage = nullptr;
    HandlerId onStart_ = 0;
};

class JoystickControlUI : public UIHandlerBase {
public:
    TELLER_COMPONENT(JoystickControlUI)
    void Construct(GrindingStage& grindingStage, ChipStage& chipStage);
    Task<> Emerge() override;
    Task<> Disappear();

protected:
    void OnDestroy() override;

private:
    GrindingStage* grindingStage = nullptr;
    ChipStage* chipStage = nullptr;
    HandlerId onGrindingStart_ = 0;
    HandlerId onChipFinish_ = 0;
};

}  // namespace teller
