#pragma once
// FloatingJoystick: an on-screen stick that appears where a finger goes down.
//
// The joystick's own element is its touch area (it needs no graphic). When a finger goes down in
// the area, `background` appears centred under it and `knob` follows the finger's drag, held
// within `radius` of the centre. Horizontal() and Vertical() read the knob's offset divided by the
// radius, each in -1..1 (the offset's length is clamped to 1); inside the dead zone (a fraction of
// the radius) both read 0, and both read 0 once the finger is up. On release the background is
// hidden again. One finger steers it at a time; other presses in the area are taken and ignored.
//
// `radius` is in the joystick's own local units (canvas units unless it is scaled), so scaling a
// panel scales the stick with it. `knob` is usually a child of `background`.

#include "platform/base/Math.h"
#include "platform/base/Object.h"
#include "platform/scene/Component.h"
#include "platform/ui/UiPointerHandler.h"

namespace teller {

class RectTransform;

class FloatingJoystick : public Component, public UiPointerHandler {
public:
    TELLER_COMPONENT(FloatingJoystick)
    float radius = 150;
    float deadZone = 0;
    Ref<RectTransform> background;
    Ref<RectTransform> knob;

    void Reflect(Fields& f) override;

    float Horizontal() const { return value_.x; }
    float Vertical() const { return value_.y; }
    Vec2 direction() const { return value_; }
    bool isHeld() const { return pointerId_ >= 0; }

    bool catchesInOwnRect() const override { return true; }
    void OnUiPointerDown(const UiPointer& p) override;
    void OnUiPointerMove(const UiPointer& p) override;
    void OnUiPointerUp(const UiPointer& p) override;

protected:
    void OnEnable() override;
    void OnStart() override;
    void OnDisable() override;

private:
    void Follow(Vec2 pointer);
    void Let();

    int pointerId_ = -1;
    Vec2 centre_{0};  // screen pixels
    Vec2 value_{0};
};

}  // namespace teller
