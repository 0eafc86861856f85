/*
 * Tracks each pointer that went down on the button and turns a release over it into a click. Down
 * adds a press, moves update whether it is still over, and up removes it and may call Click.
 * OnPressedChanged is called only when the combined state of all presses flips.
 */
#include "platform/ui/Button.h"

#include <algorithm>

#include "platform/di/ComponentRegistry.h"
#include "platform/runtime/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/ui/UiSystem.h"

namespace teller {

TELLER_REGISTER_COMPONENT(Button);

void Button::Reflect(Fields& f) {
    f("interactable", interactable);
    f("key", key);
}

bool Button::Click() {
    if (!interactable || !isActiveAndEnabled())
        return false;
    // The system-wide event is raised before the button's own; without a scene, engine or UiSystem
    // only onClick is raised.
    if (Engine* engine = gameObject().scene() ? gameObject().scene()->engine() : nullptr)
        if (UiSystem* ui = engine->GetSystem<UiSystem>())
            ui->onAnyClick.Raise(*this);
    onClick.Raise();
    return true;
}

bool Button::isPressed() const {
    return std::any_of(presses_.begin(), presses_.end(), [](const Press& p) { return p.over; });
}

void Button::SetOver(int pointerId, bool over) {
    const bool was = isPressed();
    for (Press& p : presses_)
        if (p.pointerId == pointerId)
            p.over = over;
    // With two fingers over the button, one sliding off changes nothing; the second one leaving
    // reports false.
    if (isPressed() != was)
        OnPressedChanged(!was);
}

void Button::OnUiPointerDown(const UiPointer& p) {
    if (!interactable)
        return;
    const bool was = isPressed();
    presses_.push_back({p.id, true});
    if (!was)
        OnPressedChanged(true);
}

void Button::OnUiPointerMove(const UiPointer& p) {
    SetOver(p.id, p.over && interactable);
}

void Button::OnUiPointerUp(const UiPointer& p) {
    const auto it = std::find_if(presses_.begin(), presses_.end(),
                                 [&](const Press& press) { return press.pointerId == p.id; });
    // No press is found when the button was not interactable at the press, or was disabled since;
    // such a release never clicks.
    if (it == presses_.end())
        return;
    const bool was = isPressed();
    presses_.erase(it);
    if (was && !isPressed())
        OnPressedChanged(false);
    if (p.over)
        Click();
}

void Button::OnDisable() {
    const bool was = isPressed();
    presses_.clear();
    if (was)
        OnPressedChanged(false);
}

}  // namespace teller
