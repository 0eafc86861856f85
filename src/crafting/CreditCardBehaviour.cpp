/*
 * Holds the state of one card and the moves the stages ask of it. At its start it picks a material
 * and flies to the table, where its arrival shows the grinding line. Grinding then shrinks
 * `attachedGrindeables`, while `startGrindeables` stays as the total to measure against. The later
 * flights are tasks that a stage can await, switching the barrier and guide lines around them.
 */
#include "crafting/CreditCardBehaviour.h"

#include <algorithm>

#include "core/DataHolder.h"
#include "core/PointCounter.h"
#include "crafting/Grindeable.h"
#include "crafting/PaintPoint.h"
#include "platform/di/ComponentRegistry.h"
#include "platform/reflect/FieldErrors.h"
#include "platform/render/MeshRenderer.h"
#include "platform/runtime/Engine.h"
#include "platform/runtime/TweenSystem.h"
#include "platform/scene/GameObject.h"

namespace teller {

TELLER_REGISTER_COMPONENT(CreditCardBehaviour);

namespace {

// An unset object is skipped, so a card template may do without a barrier or a guide line.
void Switch(const Ref<GameObject>& object, bool on) {
    if (object)
        object->SetActive(on);
}

}  // namespace

void CreditCardBehaviour::Construct(DataHolder& dataHolder, PointCounter& counter) {
    data = &dataHolder;
    pointCounter = &counter;
}

void CreditCardBehaviour::Reflect(Fields& f) {
    f("FingerStartPosition", FingerStartPosition);
    f("FingerTargetPosition", FingerTargetPosition);
    f("ChipStartPoints", ChipStartPoints);
    // The key starts with a capital, unlike the member; data for this field has to use the key's
    // spelling.
    f("ChipSlot", chipSlot);
    f("LettersStart", LettersStart);
    f("LettersEnd", LettersEnd);
    f("AllPaintPoints", AllPaintPoints);
    f("box", box);
    f("toSpotOnTableTime", toSpotOnTableTime);
    f("toSpotOnTableCurve", toSpotOnTableCurve);
    f("toCameraSpotTime", toCameraSpotTime);
    f("toCameraSpotCurve", toCameraSpotCurve);
    f("toATMTime", toATMTime);
    f("toATMCurve", toATMCurve);
    f("startGrindeables", startGrindeables);
    f("grindingLine", grindingLine);
    f("chipLine", chipLine);
    f("materials", materials);
    f("cardRender", cardRender);
    f("attachedGrindeables", attachedGrindeables);
}

// The chip stage and its hint rely on these being set. `chipSlot` is not required, since the chip
// tests for it before use.
void CreditCardBehaviour::Validate(FieldErrors& errors) const {
    if (ChipStartPoints.empty())
        errors.Add("ChipStartPoints", "needs at least one point");
    if (!FingerStartPosition)
        errors.Add("FingerStartPosition", "is missing");
    if (!FingerTargetPosition)
        errors.Add("FingerTargetPosition", "is missing");
}

void CreditCardBehaviour::OnStart() {
    DrawLook();
    FlyToSpotOnTable();
}

void CreditCardBehaviour::DrawLook() {
    // With no materials, the body and the pieces keep the look they came with, and no event is
    // raised.
    if (materials.empty())
        return;
    const int i = engine().random().Range(0, static_cast<int>(materials.size()));
    if (cardRender)
        cardRender->SetMaterial(materials[i]);
    // Uses the index drawn above, so body and pieces match. It is raised even without a
    // `cardRender`, and a piece has to be subscribed by now to get the material.
    SetMaterialEvent.Raise(materials[i]);
}

void CreditCardBehaviour::Attach(Grindeable& grindeable) {
    // A piece must attach once only: a second entry would raise `piecesLeft`, and Detach takes out
    // just one.
    attachedGrindeables.push_back(Ref<Grindeable>(&grindeable));
}

// Finds the piece by its address. With two pieces attached, the first call leaves one and stays
// quiet, and the second empties the list and raises the event. A piece that isn't in the list is
// ignored, so a repeated call can't raise it again.
void CreditCardBehaviour::Detach(Grindeable& grindeable) {
    const auto it = std::find_if(attachedGrindeables.begin(), attachedGrindeables.end(),
                                 [&](const Ref<Grindeable>& g) { return g.Get() == &grindeable; });
    if (it == attachedGrindeables.end())
        return;
    attachedGrindeables.erase(it);
    if (attachedGrindeables.empty())
        CardFullyGrindedEvent.Raise();
}

void CreditCardBehaviour::CountStage() {
    // With 12 starting pieces and 3 still attached, the counter gets 12 and 3: the total and what
    // is left, not the number ground off.
    pointCounter->CountGrindingStage(static_cast<int>(startGrindeables.size()),
                                     static_cast<int>(attachedGrindeables.size()));
}

void CreditCardBehaviour::FlyToSpotOnTable() {
    engine()
        .RequireSystem<TweenSystem>()
        .Move(transform(), data->CardSpotOnTable->transform().position(), toSpotOnTableTime)
        .SetEase(toSpotOnTableCurve)
        .OnComplete([this] { TurnOnGrindingLine(); });
}

Task<> CreditCardBehaviour::FlyToCameraSpotAsync() {
    TweenSystem& tweens = engine().RequireSystem<TweenSystem>();
    TurnOffGrindingLine();
    const Transform& spot = data->CardSpotAtCamera->transform();
    // Move and turn start together and last equally long, so waiting for the turn alone covers
    // both. Only the move is given the curve.
    tweens.Move(transform(), spot.position(), toCameraSpotTime).SetEase(toCameraSpotCurve);
    // The card turns to the spot's own orientation: the chip and the typed name line up with
    // world axes, so the spot is authored unrotated.
    const Tween turn = tweens.Rotate(transform(), math::ToEuler(spot.rotation()), toCameraSpotTime);
    co_await turn.Await(DestroyToken());
}

Task<> CreditCardBehaviour::FlyToATMAsync() {
    // The card jumps to the intermediate spot and takes its new rotation at once; only the slide
    // from there is animated, and it leaves the rotation alone.
    transform().SetPosition(data->IntermediateCardSpot2->transform().position());
    transform().SetRotation(math::FromEuler({0, 90, 0}));
    const Tween slide =
        engine()
            .RequireSystem<TweenSystem>()
            .Move(transform(), data->CardReciever->transform().position(), toATMTime)
            .SetEase(toATMCurve);
    co_await slide.Await(DestroyToken());
}

// The chip calls this after landing; switched on earlier, the barrier would already be up while
// the chip glides in.
void CreditCardBehaviour::TurnOnBarrier() {
    Switch(box, true);
}
void CreditCardBehaviour::TurnOffBarrier() {
    Switch(box, false);
}
void CreditCardBehaviour::TurnOnGrindingLine() {
    Switch(grindingLine, true);
}
void CreditCardBehaviour::TurnOffGrindingLine() {
    Switch(grindingLine, false);
}
void CreditCardBehaviour::TurnOnChipLine() {
    Switch(chipLine, true);
}
// Called when the chip snaps and again when the stage finishes; the repeat changes nothing.
void CreditCardBehaviour::TurnOffChipLine() {
    Switch(chipLine, false);
}

}  // namespace teller
