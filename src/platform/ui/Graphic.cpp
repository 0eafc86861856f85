/*
 * Exposes the shared fields, draws nothing by default, and looks up the RectTransform on the
 * object at every call.
 */
#include "platform/ui/Graphic.h"

#include "platform/scene/GameObject.h"
#include "platform/ui/RectTransform.h"

namespace teller {

void Graphic::Reflect(Fields& f) {
    f("color", color);
    f("raycastTarget", raycastTarget);
}

void Graphic::Draw(UiDrawContext&) const {}

RectTransform* Graphic::rectTransform() const {
    return gameObject().GetComponent<RectTransform>();
}

}  // namespace teller
