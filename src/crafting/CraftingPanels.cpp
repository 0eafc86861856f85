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
    onStart_ = grindingStage->StartGrindingEvent.Add([this] { Emerge().Forget(); });
}

void CompleteGrindingUI::Reflect(Fields& f) {
    UIHandlerBase::Reflect(f);
    f("nextStageButton", nextStageButton);
}

Task<> CompleteGrindingUI::Emerge() {
    co_await EmergeWithScale();
    std::vector<Ref<Button>> buttons{nextStageButton};
    const Ref<Button> pressed = co_await WaitForInput(buttons);
    if (pressed == nextStageButton)
        grindingStage->PrepereForNextStageAsync().Forget();
}

void CompleteGrindingUI::OnDestroy() {
    if (grindingStage)
        grindingStage->StartGrindingEvent.Remove(onStart_);
}

void ChipStageUI::Construct(ChipStage& stage) {
    chipStage = &stage;
    onStart_ = chipStage->StartChipStageEvent.Add([this] { Emerge().Forget(); });
}

void ChipStageUI::Reflect(Fields& f) {
    UIHandlerBase::Reflect(f);
    f("nextStageButton", nextStageButton);
}

Task<> ChipStageUI::Emerge() {
    co_await EmergeWithScale();
    std::vector<Ref<Button>> buttons{nextStageButton};
    const Ref<Button> pressed = co_await WaitForInput(buttons);
    if (pressed == nextStageButton)
        chipStage->FinishStage();
}

void ChipStageUI::OnDestroy() {
    if (chipStage)
        chipStage->StartChipStageEvent.Remove(onStart_);
}

void PaintStageUI::Construct(PaintStage& stage) {
    paintStage = &stage;
    onStart_ = paintStage->StartPaintStageEvent.Add([this] { Emerge().Forget(); });
}

void PaintStageUI::Reflect(Fields& f) {
    UIHandlerBase::Reflect(f);
    f("continueButton", continueButton);
}

Task<> PaintStageUI::Emerge() {
    co_await EmergeWithScale();
    std::vector<Ref<Button>> buttons{continueButton};
    const Ref<Button> pressed = co_await WaitForInput(buttons);
    if (pressed == continueButton)
        paintStage->PrepereForNextStageAsync().Forget();
}

void PaintStageUI::OnDestroy() {
    if (paintStage)
        paintStage->StartPaintStageEvent.Remove(onStart_);
}

void JoystickControlUI::Construct(GrindingStage& grinding, ChipStage& chip) {
    grindingStage = &grinding;
    chipStage = &chip;
    onGrindingStart_ = grindingStage->StartGrindingEvent.Add([this] { Emerge().Forget(); });
    onChipFinish_ = chipStage->FinishChipStageEvent.Add([this] { Disappear().Forget(); });
}

Task<> JoystickControlUI::Emerge() {
    co_await EmergeWithScale();
}

Task<> JoystickControlUI::Disappear() {
    co_await DisappearWithScale();
}

void JoystickControlUI::OnDestroy() {
    if (grindingStage)
        grindingStage->StartGrindingEvent.Remove(onGrindingStart_);
    if (chipStage)
        chipStage->FinishChipStageEvent.Remove(onChipFinish_);
}

}  // namespace teller
