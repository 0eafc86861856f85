#include "platform/ui/ScriptedTaps.h"

#include "platform/input/InputSystem.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/RectTransform.h"

namespace teller {

std::optional<Vec2> ScreenCenterOf(const GameObject& element) {
    const RectTransform* rt = element.GetComponent<RectTransform>();
    if (!rt)
        return std::nullopt;
    return rt->ScreenCenter();
}

bool TapElement(InputSystem& input, const GameObject& element) {
    const std::optional<Vec2> at = ScreenCenterOf(element);
    if (!at)
        return false;
    input.TapScreen(*at);
    return true;
}

}  // namespace teller
