#include "crafting/CraftingPanels.h"

#include "crafting/ChipStage.h"
#include "crafting/GrindingStage.h"
#include "crafting/PaintStage.h"
#include "platform/di/ComponentRegistry.h"

namespace teller {

TELLER_REGISTER_COMPONENT(CompleteGrindingUI);
TELLER_REGISTER_COMPONENT(ChipStageUI);
TELLER_REGISTER_COMPONENT(PaintStageUI);
TELLER_REGISTER_COMPONENT(JoystickControlUI);

void CompleteGrindingUI::Construct(GrindingStage& stage) {
    grindingStage = &stage;
    EmergeOn(grindingStage->StartGrindingEvent);
}

void CompleteGrindingUI::Reflect(Fields& f) {
    UIHandlerBase::Reflect(f);
    f("nextStageButton", nextStageButton);
}

Task<> CompleteGrindingUI::Emerge() {
    const bool pressed = co_await EmergeUntilPressed(nextStageButton);
    if (pressed)
        grindingStage->PrepereForNextStageAsync().Forget();
}

void ChipStageUI::Construct(ChipStage& stage) {
    chipStage = &stage;
    EmergeOn(chipStage->StartChipStageEvent);
}

void ChipStageUI::Reflect(Fields& f) {
    UIHandlerBase::Reflect(f);
    f("nextStageButton", nextStageButton);
}

Task<> ChipStageUI::Emerge() {
    const bool pressed = co_await EmergeUntilPressed(nextStageButton);
    if (pressed)
        chipStage->FinishStage();
}

void PaintStageUI::Construct(PaintStage& stage) {
    paintStage = &stage;
    EmergeOn(paintStage->StartPaintStageEvent);
}

void PaintStageUI::Reflect(Fields& f) {
    UIHandlerBase::Reflect(f);
    f("continueButton", continueButton);
}

Task<> PaintStageUI::Emerge() {
    const bool pressed = co_await EmergeUntilPressed(continueButton);
    if (pressed)
        paintStage->PrepereForNextStageAsync().Forget();
}

void JoystickControlUI::Construct(GrindingStage& grinding, ChipStage& chip) {
    grindingStage = &grinding;
    chipStage = &chip;
    EmergeOn(grindingStage->StartGrindingEvent);
    onChipFinish_ = chipStage->FinishChipStageEvent.Add([this] { Disappear().Forget(); });
}

Task<> JoystickControlUI::Emerge() {
    co_await EmergeWithScale();
}

Task<> JoystickControlUI::Disappear() {
    co_await DisappearWithScale();
}

}  // namespace teller
