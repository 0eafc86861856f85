#pragma once
// Camera: a perspective view from an object's pose.
//
// The camera looks along its object's forward (+z) with its up (+y). Screen points are in pixels
// with the origin at the bottom-left corner and y up; the device converts its own coordinates.
// ViewMatrix maps the left-handed world (x right, y up, z forward) into a right-handed view
// space looking down -z, as GL projections expect; the z mirror flips triangle winding, which
// the renderer accounts for.

#include "platform/base/Math.h"
#include "platform/base/Ray.h"
#include "platform/scene/Component.h"

namespace teller {

class Camera : public Component {
public:
    TELLER_COMPONENT(Camera)
    float fieldOfView = 60;  // vertical, degrees
    float nearClip = 0.05f;
    float farClip = 100;
    Color background{0.55f, 0.75f, 0.95f, 1};

    void Reflect(Fields& f) override;
    void Validate(FieldErrors& errors) const override;

    Mat4 ViewMatrix() const;
    Mat4 ProjectionMatrix(float aspect) const;
    Ray ScreenPointToRay(Vec2 screenPoint, Vec2 screenSize) const;
    // x, y in screen pixels; z is the distance in front of the camera (negative: behind).
    Vec3 WorldToScreenPoint(Vec3 world, Vec2 screenSize) const;
};

}  // namespace teller
