#pragma once
// CreditCardBehaviour: the card that one client's visit produces.
//
// On the root of a card template. The card carries the anchors later stages place things at
// (the tutorial finger, the chip's start points, the typed name's letters, the paint points),
// the grindable pieces, the guide lines and the chip barrier, and its three flights: onto the
// table, up to the camera, into the cash machine. It counts the grinding result into the score.
// It decides nothing on its own: every stage drives it from outside.
//
// Before its first frame it draws the look of its body from `materials` (every piece takes the
// same one through SetMaterialEvent) and starts the flight onto the table.

#include <vector>

#include "core/StageContracts.h"
#include "platform/base/AnimationCurve.h"
#include "platform/base/Event.h"
#include "platform/render/Material.h"
#include "platform/runtime/Task.h"
#include "platform/scene/Component.h"

namespace teller {

class DataHolder;
class Grindeable;
class MeshRenderer;
class PaintPoint;
class PointCounter;

class CreditCardBehaviour : public Component, public CreditCardContract {
public:
    TELLER_COMPONENT(CreditCardBehaviour)

    void Construct(DataHolder& data, PointCounter& pointCounter);
    void Reflect(Fields& f) override;
    // The chip lands on one of the start points and the hint glides between the finger anchors.
    void Validate(FieldErrors& errors) const override;

    void Attach(Grindeable& grindeable);
    void Detach(Grindeable& grindeable);
    void CountStage();

    void FlyToSpotOnTable();
    Task<> FlyToCameraSpotAsync() override;
    Task<> FlyToATMAsync() override;
    GameObject* LettersStartAnchor() const override { return LettersStart.Get(); }
    GameObject* LettersEndAnchor() const override { return LettersEnd.Get(); }

    void TurnOnBarrier();
    void TurnOffBarrier();
    void TurnOnGrindingLine();
    void TurnOffGrindingLine();
    void TurnOnChipLine();
    void TurnOffChipLine() override;

    // The pieces still part of the card, and those of a fresh card.
    int piecesLeft() const { return static_cast<int>(attachedGrindeables.size()); }
    int piecesAtStart() const { return static_cast<int>(startGrindeables.size()); }

    Ref<GameObject> FingerStartPosition;
    Ref<GameObject> FingerTargetPosition;
    std::vector<Ref<GameObject>> ChipStartPoints;
    // Where the chip belongs; the chip snaps in when it comes close. None: it never snaps.
    Ref<GameObject> chipSlot;
    Ref<GameObject> LettersStart;
    Ref<GameObject> LettersEnd;
    std::vector<Ref<PaintPoint>> AllPaintPoints;

    Event<> CardFullyGrindedEvent;
    Event<const Asset<Material>&> SetMaterialEvent;

protected:
    void OnStart() override;

private:
    void DrawLook();

    Ref<GameObject> box;
    float toSpotOnTableTime = 0;
    AnimationCurve toSpotOnTableCurve;
    float toCameraSpotTime = 0;
    AnimationCurve toCameraSpotCurve;
    float toATMTime = 0;
    AnimationCurve toATMCurve;
    std::vector<Ref<Grindeable>> startGrindeables;
    Ref<GameObject> grindingLine;
    Ref<GameObject> chipLine;
    std::vector<Asset<Material>> materials;
    Ref<MeshRenderer> cardRender;

    std::vector<Ref<Grindeable>> attachedGrindeables;
    DataHolder* data = nullptr;
    PointCounter* pointCounter = nullptr;
};

}  // namespace teller
