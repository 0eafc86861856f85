#include "crafting/PaintPoint.h"

#include "crafting/CreditCardBehaviour.h"
#include "crafting/PaintStage.h"
#include "platform/di/ComponentRegistry.h"
#include "platform/scene/GameObject.h"

namespace teller {

TELLER_REGISTER_COMPONENT(PaintPoint);

void PaintPoint::Construct(PaintStage& stage) {
    paintStage = &stage;
    // The card is being made: its designs can be read now, while nothing waits for them.
    for (Transform* t = transform().parent(); t; t = t->parent())
        if (auto* card = t->gameObject().GetComponent<CreditCardBehaviour>()) {
            stage.PrepareDesignsFor(*card);
            break;
        }
}

void PaintPoint::OnPointerEnter(const PointerEvent&) {
    paintStage->AddPaintedPoint(*this);
    gameObject().SetActive(false);
}

}  // namespace teller
