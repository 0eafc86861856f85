/*
 * Turns one finger's drag into a direction. The press fixes the centre and shows the background,
 * Follow recomputes the value and knob position from there on each move, and Let returns
 * everything to rest on release, enable or disable.
 */
#include "platform/ui/FloatingJoystick.h"

#include <cmath>

#include "platform/di/ComponentRegistry.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/RectTransform.h"

namespace teller {

TELLER_REGISTER_COMPONENT(FloatingJoystick);

void FloatingJoystick::Reflect(Fields& f) {
    f("radius", radius);
    f("deadZone", deadZone);
    f("background", background);
    f("knob", knob);
}

void FloatingJoystick::OnEnable() {
    Let();
}

// Fields set after it was enabled (by code rather than by a scene file) still start hidden.
void FloatingJoystick::OnStart() {
    // A finger may already hold the stick by now; resetting would drop it.
    if (!isHeld())
        Let();
}

void FloatingJoystick::OnDisable() {
    Let();
}

void FloatingJoystick::Let() {
    pointerId_ = -1;
    value_ = Vec2(0);
    if (RectTransform* bg = background.Get())
        bg->gameObject().SetActive(false);
}

void FloatingJoystick::OnUiPointerDown(const UiPointer& p) {
    if (isHeld())
        return;
    pointerId_ = p.id;
    centre_ = p.position;
    if (RectTransform* bg = background.Get()) {
        bg->gameObject().SetActive(true);
        bg->SetScreenPosition(centre_);
    }
    Follow(p.position);
}

void FloatingJoystick::OnUiPointerMove(const UiPointer& p) {
    if (p.id == pointerId_)
        Follow(p.position);
}

void FloatingJoystick::OnUiPointerUp(const UiPointer& p) {
    if (p.id == pointerId_)
        Let();
}

void FloatingJoystick::Follow(Vec2 pointer) {
    // Pixels per local unit of the joystick, so that the radius scales with the panel.
    const Vec3 lossy = transform().lossyScale();
    // The geometric mean of both axes gives one radius even under uneven scaling: scales 1 and 4
    // give 2, so a radius of 150 units is 300 pixels.
    const float pixelsPerUnit = std::sqrt(std::abs(lossy.x * lossy.y));
    const float radiusPixels = radius * pixelsPerUnit;
    Vec2 offset = radiusPixels > 0 ? (pointer - centre_) / radiusPixels : Vec2(0);
    const float length = glm::length(offset);
    if (length > 1)
        offset /= length;
    // Only the value is zeroed in the dead zone; the knob still follows the finger. Outside it the
    // value is not rescaled, so it starts at the dead zone's size.
    value_ = glm::length(offset) < deadZone ? Vec2(0) : offset;
    if (RectTransform* k = knob.Get())
        k->SetScreenPosition(centre_ + offset * radiusPixels);
}

}  // namespace teller
