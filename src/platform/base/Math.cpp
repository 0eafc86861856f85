/*
 * Converts between Euler angles in degrees and quaternions, and blends, limits and composes
 * rotations. FromEuler builds its product from AngleAxis, and ToEuler reads the angles back out of
 * the rotation matrix. Slerp and RotateTowards both go through SlerpUnclamped, which takes the
 * shorter arc, and differ in how they bound t.
 */
#include "platform/base/Math.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

namespace teller::math {

namespace {
float Positive(float degrees) {
    float d = std::fmod(degrees, 360.0f);
    if (d < 0)
        d += 360.0f;
    // A tiny negative such as -1e-6 rounds to exactly 360 when 360 is added; this brings it back
    // to 0.
    if (d >= 360.0f)
        d -= 360.0f;
    return d;
}
}  // namespace

Quat AngleAxis(float degrees, Vec3 axis) {
    return glm::angleAxis(glm::radians(degrees), glm::normalize(axis));
}

Quat FromEuler(Vec3 degrees) {
    return AngleAxis(degrees.y, kUp) * AngleAxis(degrees.x, kRight) *
           AngleAxis(degrees.z, kForward);
}

Vec3 ToEuler(const Quat& q) {
    const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    auto at = [&](int row, int col) { return m[col][row]; };
    const float sx = std::clamp(-at(1, 2), -1.0f, 1.0f);
    float x, y, z;
    // With x near 90 or -90 degrees, yaw and roll turn about the same axis and can't be told
    // apart. Roll becomes 0 and yaw takes up both: (90, 50, 20) reads back as about (90, 30, 0).
    if (std::abs(sx) > 0.99999f) {
        x = std::asin(sx);
        z = 0;
        y = std::atan2(-at(2, 0), at(0, 0));
    } else {
        x = std::asin(sx);
        y = std::atan2(at(0, 2), at(2, 2));
        z = std::atan2(at(1, 0), at(1, 1));
    }
    return {Positive(glm::degrees(x)), Positive(glm::degrees(y)), Positive(glm::degrees(z))};
}

float Heading(const Quat& q) {
    return ToEuler(q).y;
}

float Angle(const Quat& a, const Quat& b) {
    // q and -q are the same rotation, hence the abs; the min keeps rounding from pushing acos
    // outside its domain.
    const float d = std::min(std::abs(glm::dot(glm::normalize(a), glm::normalize(b))), 1.0f);
    return glm::degrees(2.0f * std::acos(d));
}

// Expects unit quaternions, since the dot product is used directly as a cosine.
Quat SlerpUnclamped(const Quat& a, const Quat& b, float t) {
    Quat to = b;
    if (glm::dot(a, b) < 0)
        to = -b;
    const float cosTheta = glm::dot(a, to);
    // Nearly equal rotations make sin(theta) close to zero, so a normalised linear blend replaces
    // the division by it.
    if (cosTheta > 0.9995f)
        return glm::normalize(Quat(a.w + (to.w - a.w) * t, a.x + (to.x - a.x) * t,
                                   a.y + (to.y - a.y) * t, a.z + (to.z - a.z) * t));
    const float theta = std::acos(cosTheta);
    const float s = std::sin(theta);
    const float wa = std::sin((1 - t) * theta) / s;
    const float wb = std::sin(t * theta) / s;
    return glm::normalize(Quat(a.w * wa + to.w * wb, a.x * wa + to.x * wb, a.y * wa + to.y * wb,
                               a.z * wa + to.z * wb));
}

Quat Slerp(const Quat& a, const Quat& b, float t) {
    return SlerpUnclamped(a, b, Clamp01(t));
}

Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees) {
    const float angle = Angle(from, to);
    if (angle <= 0.0001f)
        return to;
    // A 90 degree gap with maxDegrees 30 gives t = 1/3; the min stops the turn at `to`.
    return SlerpUnclamped(from, to, std::min(1.0f, maxDegrees / angle));
}

Quat LookRotation(Vec3 forward, Vec3 up) {
    if (glm::length(forward) < 1e-6f)
        return kIdentity;
    const Vec3 f = glm::normalize(forward);
    Vec3 r = glm::cross(up, f);
    // When up is parallel to forward the cross product vanishes, so another axis stands in: world
    // up, or world forward if forward itself is nearly vertical.
    if (glm::length(r) < 1e-6f)
        r = glm::cross(std::abs(f.y) < 0.99f ? kUp : kForward, f);
    r = glm::normalize(r);
    const Vec3 u = glm::cross(f, r);
    glm::mat3 m;
    m[0] = r;
    m[1] = u;
    m[2] = f;
    return glm::normalize(glm::quat_cast(m));
}

float WrapAngle(float degrees) {
    float d = std::fmod(degrees, 360.0f);
    // Including -180 here keeps the range half open: -180 becomes 180, and -340 becomes 20.
    if (d <= -180.0f)
        d += 360.0f;
    if (d > 180.0f)
        d -= 360.0f;
    return d;
}

float DeltaAngle(float from, float to) {
    return WrapAngle(to - from);
}

int Round(float value) {
    return static_cast<int>(std::nearbyint(value));
}

float Lerp(float a, float b, float t) {
    return a + (b - a) * t;
}

float Clamp01(float value) {
    return std::clamp(value, 0.0f, 1.0f);
}

Vec3 MoveTowards(Vec3 from, Vec3 to, float maxDistance) {
    const Vec3 d = to - from;
    const float len = glm::length(d);
    if (len <= maxDistance || len == 0)
        return to;
    return from + d / len * maxDistance;
}

Mat4 Compose(Vec3 position, const Quat& rotation, Vec3 scale) {
    Mat4 m = glm::mat4_cast(rotation);
    // Scaling the rotation's columns makes the matrix scale first, then rotate, then translate.
    m[0] *= scale.x;
    m[1] *= scale.y;
    m[2] *= scale.z;
    m[3] = Vec4(position, 1);
    return m;
}

}  // namespace teller::math
