/*
 * Links the crafting stages to their on-screen controls. The three button panels follow one path:
 * the stage's start event brings the panel up, Emerge waits for the button, and a press tells the
 * stage to move on. The progress bar and the chip panel's pulse poll their stage each frame
 * instead, which works because ButtonPulse ignores repeated starts and stops.
 */
#include "crafting/CraftingPanels.h"

#include <cmath>

#include "crafting/ChipStage.h"
#include "crafting/CreditCardBehaviour.h"
#include "crafting/GrindingStage.h"
#include "crafting/PaintStage.h"
#include "platform/di/ComponentRegistry.h"
#include "platform/runtime/Engine.h"
#include "platform/runtime/TweenSystem.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace teller {

TELLER_REGISTER_COMPONENT(CompleteGrindingUI);
TELLER_REGISTER_COMPONENT(ChipStageUI);
TELLER_REGISTER_COMPONENT(PaintStageUI);
TELLER_REGISTER_COMPONENT(JoystickControlUI);
TELLER_REGISTER_COMPONENT(ButtonPulse);
TELLER_REGISTER_COMPONENT(GrindingProgressUI);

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
    // A wait that ends without a press must not advance the stage.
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
    f("donePulse", donePulse_);
}

void ChipStageUI::Update() {
    // `chipSnapped` stays true after the snap, so this calls StartPulse on every later frame; its
    // `isPulsing` guard lets only the first one through.
    if (ButtonPulse* done = donePulse_.Get(); done && chipStage->chipSnapped())
        done->StartPulse();
}

Task<> ChipStageUI::Emerge() {
    const bool pressed = co_await EmergeUntilPressed(nextStageButton);
    // The press is enough: a chip that never reached its slot doesn't hold the stage back.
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
    // Started but not awaited, so the panel's own task doesn't last as long as the stage's closing
    // work.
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

void ButtonPulse::Reflect(Fields& f) {
    f("growth", growth_);
    f("time", time_);
    f("isPulsing", isPulsing);
}

void ButtonPulse::StartPulse() {
    // A second start in mid-swell would record the swollen size as the resting one. A pulse
    // without a positive length is ignored.
    if (isPulsing || time_ <= 0)
        return;
    isPulsing = true;
    Transform* target = &transform();
    restingScale_ = target->localScale();
    const Vec3 base = restingScale_;
    const float grow = growth_;
    // One swell and back per loop: the scale follows half a sine.
    pulse_ = engine().RequireSystem<TweenSystem>().To(
        [] { return 0.0f; },
        [target, base, grow](float t) {
            // With a growth of 0.1 the scale is 1 at t = 0, 1.1 at t = 0.5 and 1 again at t = 1,
            // so each loop joins the next without a jump.
            target->SetLocalScale(base * (1 + grow * std::sin(3.14159265f * t)));
        },
        1, time_);
    // Linear easing keeps the half sine undistorted. The setter holds a bare Transform pointer, so
    // the tween is linked to the object and must not outlive it.
    pulse_.SetEase(Ease::Linear).SetLoops(-1).SetLink(gameObject());
}

void ButtonPulse::StopPulse() {
    // Without this guard, a button that has never pulsed would have its own size overwritten by
    // the default `restingScale_` of 1.
    if (!isPulsing)
        return;
    isPulsing = false;
    // Killed before the size is restored, so that the tween can't write over it.
    pulse_.Kill();
    transform().SetLocalScale(restingScale_);
}

void ButtonPulse::OnDisable() {
    StopPulse();
}

void GrindingProgressUI::Construct(GrindingStage& stage) {
    grindingStage = &stage;
}

void GrindingProgressUI::Reflect(Fields& f) {
    f("fill", fill);
    f("label", label_);
    f("leftFormat", leftFormat_);
    f("doneText", doneText_);
    f("donePulse", donePulse_);
}

void GrindingProgressUI::Update() {
    const CreditCardBehaviour* card = grindingStage ? grindingStage->currentCard() : nullptr;
    if (!card)
        return;
    const int left = card->piecesLeft();
    const int all = card->piecesAtStart();
    // 3 pieces left of 12 fill 0.25 of the bar; the casts matter, since integer division would
    // give 0. A card with no starting pieces shows an empty bar instead of dividing by zero.
    if (fill)
        fill->fillAmount = all > 0 ? static_cast<float>(left) / static_cast<float>(all) : 0.0f;
    if (label_) {
        std::string text = left > 0 ? leftFormat_ : doneText_;
        // "{0} left" with 4 pieces becomes "4 left". Only the first mark is replaced, and a text
        // without one is shown as it stands.
        if (const auto at = text.find("{0}"); at != std::string::npos)
            text.replace(at, 3, std::to_string(left));
        label_->text = text;
    }
    // Runs both ways on each frame, so a fresh card with pieces on it also ends the pulse left by
    // the one before.
    if (ButtonPulse* done = donePulse_.Get()) {
        if (left == 0)
            done->StartPulse();
        else
            done->StopPulse();
    }
}

}  // namespace teller
