#pragma once
// PaintStage: the third crafting stage. A card design is drawn at random and the player paints
// it onto the card with a finger. Coverage is counted by the card's paint points: each one the
// pointer passes over counts once. The paint panel's button ends the stage: the painted points
// are scored, and the card and the design go on to the typing stage.

#include <memory>
#include <vector>

#include "core/StageContracts.h"
#include "platform/base/Event.h"
#include "platform/render/Texture.h"
#include "platform/runtime/SequenceComponent.h"

namespace teller {

class Brush;
class CreditCardBehaviour;
class PaintPoint;
class PointCounter;

class PaintStage : public SequenceComponent, public PaintStageContract {
public:
    TELLER_COMPONENT(PaintStage)

    void Construct(PointCounter& pointCounter);
    void Reflect(Fields& f) override;
    // A design is drawn from all but the last texture, and the brush is switched on and off.
    void Validate(FieldErrors& errors) const override;

    Task<> StartStageAsync(CreditCardContract& card) override;
    // Starts reading every design at the card's texels on a worker: asked as the card is made,
    // so that the reads are done long before its paint stage begins. Each reading is kept, so
    // asking again for the same card starts nothing.
    void PrepareDesignsFor(CreditCardBehaviour& card);
    void AddPaintedPoint(PaintPoint& p);
    Task<> PrepereForNextStageAsync();

    // The current card's paint points.
    const std::vector<Ref<PaintPoint>>& allPaintPoints() const;
    int paintedCount() const { return static_cast<int>(paintedPoints.size()); }

    Event<> StartPaintStageEvent;
    Asset<Texture> usedTexture;

private:
    void SwitchPoints(bool on);

    Ref<Brush> paintBrush;
    std::vector<Asset<Texture>> cardTextures;
    std::vector<Ref<PaintPoint>> paintedPoints;
    Ref<CreditCardBehaviour> creditCard;
    PointCounter* pointCounter = nullptr;
};

}  // namespace teller
