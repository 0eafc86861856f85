/*
 * Finds the screen point of an element and sends a tap there through the input system. A
 * RectTransform decides the point when there is one; otherwise the object needs a collider and a
 * scene with an engine, whose screen size the camera projection uses.
 */
#include "platform/ui/ScriptedTaps.h"

#include "platform/input/InputSystem.h"
#include "platform/physics/Collider.h"
#include "platform/runtime/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/RectTransform.h"
#include "platform/world/Camera.h"

namespace teller {

std::optional<Vec2> ScreenCenterOf(const GameObject& element) {
    if (const RectTransform* rt = element.GetComponent<RectTransform>())
        return rt->ScreenCenter();
    const Scene* scene = element.scene();
    if (!element.GetComponent<Collider>() || !scene || !scene->engine())
        return std::nullopt;
    for (const Camera* camera : scene->FindComponents<Camera>(false)) {
        if (!camera->isActiveAndEnabled())
            continue;
        const Vec3 at = camera->WorldToScreenPoint(element.transform().position(),
                                                   scene->engine()->screen().size());
        // The first enabled camera settles the answer: an object not in front of it gives no
        // point, and later cameras are not tried.
        if (at.z <= 0)
            return std::nullopt;
        return Vec2(at);
    }
    return std::nullopt;
}

bool TapElement(InputSystem& input, const GameObject& element) {
    const std::optional<Vec2> at = ScreenCenterOf(element);
    if (!at)
        return false;
    input.TapScreen(*at);
    return true;
}

}  // namespace teller
