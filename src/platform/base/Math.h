#pragma once
// Math conventions of the engine, written once.
//
// y is up, units are metres, angles are degrees at every API and quaternions inside.
// Forward is +z and right is +x. Euler angles (x, y, z) apply z first, then x, then y (yaw last):
// q = yaw(y) * pitch(x) * roll(z). Euler angles read back lie in [0, 360).
// "Heading" is the yaw. "Round" rounds halves to even.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace teller {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

namespace math {

inline constexpr Vec3 kForward{0, 0, 1};
inline constexpr Vec3 kUp{0, 1, 0};
inline constexpr Vec3 kRight{1, 0, 0};
inline const Quat kIdentity{1, 0, 0, 0};

Quat FromEuler(Vec3 degrees);
Vec3 ToEuler(const Quat& q);                        // each angle in [0, 360)
Quat AngleAxis(float degrees, Vec3 axis);           // axis need not be normalised
float Heading(const Quat& q);                       // yaw in [0, 360)
float Angle(const Quat& a, const Quat& b);          // smallest angle between two rotations, degrees
Quat Slerp(const Quat& a, const Quat& b, float t);  // the shortest way, t clamped to [0, 1]
Quat SlerpUnclamped(const Quat& a, const Quat& b, float t);  // the shortest way
Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees);
// The rotation whose forward is `forward` and whose up is as close to `up` as it can be.
Quat LookRotation(Vec3 forward, Vec3 up = kUp);
// Wraps to (-180, 180].
float WrapAngle(float degrees);
// The shortest signed difference from `from` to `to`, in (-180, 180].
float DeltaAngle(float from, float to);
// Rounds halves to the nearest even integer: 0.5 -> 0, 1.5 -> 2, -2.5 -> -2.
int Round(float value);
float Lerp(float a, float b, float t);
float Clamp01(float value);
Vec3 MoveTowards(Vec3 from, Vec3 to, float maxDistance);
Mat4 Compose(Vec3 position, const Quat& rotation, Vec3 scale);

}  // namespace math
}  // namespace teller
