/*
 * Runs the painting of one card, from its flight to the camera to the scored result.
 * StartStageAsync stores the card, clears the old count, switches the points on and arms the brush
 * with a drawn design. Points then report through AddPaintedPoint until PrepereForNextStageAsync
 * switches everything off, scores the count and passes card and design on. Designs are decoded and
 * read ahead of time, so that painting need not wait for them.
 */
#include "crafting/PaintStage.h"

#include <stdexcept>

#include "core/PointCounter.h"
#include "crafting/Brush.h"
#include "crafting/CreditCardBehaviour.h"
#include "crafting/PaintPoint.h"
#include "platform/di/ComponentRegistry.h"
#include "platform/paint/PaintSphere.h"
#include "platform/paint/PaintableSurface.h"
#include "platform/reflect/FieldErrors.h"
#include "platform/runtime/Awaiters.h"
#include "platform/runtime/Engine.h"
#include "platform/scene/GameObject.h"

namespace teller {

TELLER_REGISTER_COMPONENT(PaintStage);

void PaintStage::Validate(FieldErrors& errors) const {
    if (cardTextures.empty())
        errors.Add("cardTextures", "needs at least one texture");
    if (!paintBrush)
        errors.Add("paintBrush", "is missing");
}

void PaintStage::Construct(PointCounter& counter) {
    pointCounter = &counter;
    // The designs go first on the decoding threads: the first stroke reads one, on this thread.
    for (const Asset<Texture>& design : cardTextures)
        if (design)
            design->DecodeSoon();
}

void PaintStage::Reflect(Fields& f) {
    f("usedTexture", usedTexture);
    f("paintBrush", paintBrush);
    f("cardTextures", cardTextures);
    f("paintedPoints", paintedPoints);
    f("creditCard", creditCard);
}

const std::vector<Ref<PaintPoint>>& PaintStage::allPaintPoints() const {
    // The method returns a reference, so the answer for no card must outlive the call; a local
    // list would dangle.
    static const std::vector<Ref<PaintPoint>> kNone;
    return creditCard ? creditCard->AllPaintPoints : kNone;
}

void PaintStage::SwitchPoints(bool on) {
    for (const Ref<PaintPoint>& point : allPaintPoints())
        if (point)
            point->gameObject().SetActive(on);
}

Task<> PaintStage::StartStageAsync(CreditCardContract& contract) {
    // The points and the camera flight are reached through the concrete card, so another kind of
    // contract is refused before any state changes.
    auto* card = dynamic_cast<CreditCardBehaviour*>(&contract);
    if (!card)
        throw std::invalid_argument("the paint stage needs a CreditCardBehaviour");
    creditCard = Ref<CreditCardBehaviour>(card);
    // Emptied before the points are switched on, so each run counts from 0.
    paintedPoints.clear();
    PrepareDesignsFor(*card);
    co_await card->FlyToCameraSpotAsync();
    SwitchPoints(true);
    StartPaintStageEvent.Raise();
    // The last design of the list is never drawn (with two, the first always is).
    const int i = engine().random().Range(0, static_cast<int>(cardTextures.size()) - 1);
    usedTexture = cardTextures.at(i);
    PaintSphere& sphere = *paintBrush->paintSphere;
    // The design is on the sphere before the brush is switched on, so the first stroke already
    // paints with it.
    sphere.SetTextureBlend(usedTexture, Color::White(), {1, 1, 1, 1});
    paintBrush->gameObject().SetActive(true);
}

void PaintStage::PrepareDesignsFor(CreditCardBehaviour& card) {
    if (const PaintableSurface* surface =
            card.gameObject().GetComponentInChildren<PaintableSurface>(true))
        for (const Asset<Texture>& design : cardTextures)
            surface->PreparePicture(design);
}

void PaintStage::AddPaintedPoint(PaintPoint& p) {
    // Duplicates are not looked for: a point switches itself off right after this call, and that
    // keeps it to one entry a run.
    paintedPoints.push_back(Ref<PaintPoint>(&p));
}

Task<> PaintStage::PrepereForNextStageAsync() {
    // The points go off before the count is read, so a late touch can't change it.
    SwitchPoints(false);
    paintBrush->gameObject().SetActive(false);
    // The total goes first, then the painted count: 15 of 20 points painted passes 20, 15. If the
    // card is already gone the total is 0.
    pointCounter->CountPaintStage(static_cast<int>(allPaintPoints().size()),
                                  static_cast<int>(paintedPoints.size()));
    co_await NextFrame();
    // Looked up after the frame's wait, during which the card may have been destroyed.
    CreditCardBehaviour* card = creditCard.Get();
    // Without its finish event the chain would wait for ever: end with an error it reports.
    if (!card)
        throw std::logic_error("PaintStage: the card is gone before the stage could finish");
    FinishPaintStageEvent.Raise(*card, usedTexture.Get());
}

}  // namespace teller
