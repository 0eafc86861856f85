/*
 * Turns an object's pose and the lens fields into matrices for rendering and into conversions
 * between screen pixels and the world. ScreenPointToRay and WorldToScreenPoint undo each other and
 * must use the same vertical field of view and aspect as ProjectionMatrix, or picking drifts from
 * the picture.
 */
#include "platform/world/Camera.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include <fmt/format.h>
#include "platform/di/ComponentRegistry.h"
#include "platform/reflect/FieldErrors.h"
#include "platform/scene/GameObject.h"

namespace teller {

TELLER_REGISTER_COMPONENT(Camera);

void Camera::Validate(FieldErrors& errors) const {
    // Written as a negated range so that NaN, which fails both comparisons, is also refused.
    if (!(fieldOfView > 0 && fieldOfView < 180))
        errors.Add("fieldOfView",
                   fmt::format("must be above 0 and below 180, found {}", fieldOfView));
    errors.RequireAbove("nearClip", nearClip, 0);
    errors.RequireAbove("farClip", farClip, nearClip);
    errors.RequireUnitColor("background", background);
}

void Camera::Reflect(Fields& f) {
    f("fieldOfView", fieldOfView);
    f("nearClip", nearClip);
    f("farClip", farClip);
    f("background", background);
}

Mat4 Camera::ViewMatrix() const {
    // The object's scale is replaced by 1, so a scaled object does not stretch the view.
    const Mat4 world = math::Compose(transform().position(), transform().rotation(), Vec3(1));
    return glm::scale(Mat4(1), Vec3(1, 1, -1)) * glm::inverse(world);
}

Mat4 Camera::ProjectionMatrix(float aspect) const {
    return glm::perspective(glm::radians(fieldOfView), aspect, nearClip, farClip);
}

Ray Camera::ScreenPointToRay(Vec2 screenPoint, Vec2 screenSize) const {
    const float aspect = screenSize.x / screenSize.y;
    // Maps pixels to -1..1: x = 600 on a width of 800 gives 0.5.
    const Vec2 ndc = screenPoint / screenSize * 2.0f - 1.0f;
    const float tanHalf = std::tan(glm::radians(fieldOfView) * 0.5f);
    const Vec3 local{ndc.x * tanHalf * aspect, ndc.y * tanHalf, 1.0f};
    return {transform().position(), glm::normalize(transform().rotation() * local)};
}

Vec3 Camera::WorldToScreenPoint(Vec3 world, Vec2 screenSize) const {
    const Vec3 local = glm::inverse(transform().rotation()) * (world - transform().position());
    const float aspect = screenSize.x / screenSize.y;
    const float tanHalf = std::tan(glm::radians(fieldOfView) * 0.5f);
    // A point level with the camera has no projection, and dividing by its depth would blow up.
    if (std::abs(local.z) < 1e-6f)
        return {0, 0, 0};
    const Vec2 ndc{local.x / (local.z * tanHalf * aspect), local.y / (local.z * tanHalf)};
    return {(ndc.x + 1) * 0.5f * screenSize.x, (ndc.y + 1) * 0.5f * screenSize.y, local.z};
}

}  // namespace teller
