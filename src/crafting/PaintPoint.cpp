#include "crafting/PaintPoint.h"

#include "crafting/PaintStage.h"
#include "platform/di/ComponentRegistry.h"
#include "platform/scene/GameObject.h"

namespace teller {

TELLER_REGISTER_COMPONENT(PaintPoint);

void PaintPoint::Construct(PaintStage& stage) {
    paintStage = &stage;
}

void PaintPoint::OnPointerEnter(const PointerEvent&) {
    paintStage->AddPaintedPoint(*this);
    gameObject().SetActive(false);
}

}  // namespace teller
