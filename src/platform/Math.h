#pragma once
// Vector and rotation helpers in the game's conventions: left-handed world,
// X right, Y up, +Z into the wall; angles in degrees at every interface;
// Euler angles apply Z, then X, then Y.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace th {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  bool operator==(const Color&) const = default;
};

namespace math {

constexpr Vec3 kRight{1, 0, 0};
constexpr Vec3 kUp{0, 1, 0};
constexpr Vec3 kForward{0, 0, 1};

inline Quat Identity() {
  return Quat(1, 0, 0, 0);
}
Quat Euler(const Vec3& degrees);
Vec3 EulerAngles(const Quat& q);  // each in [0, 360)
Quat AngleAxis(float degrees, const Vec3& axis);
// Turns +Z to forward and +Y as near to up as it can.
Quat LookRotation(const Vec3& forward, const Vec3& up = kUp);
float Angle(const Quat& a, const Quat& b);  // degrees
Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees);
Vec3 MoveTowards(const Vec3& from, const Vec3& to, float maxDistance);
float Distance(const Vec3& a, const Vec3& b);
float Clamp01(float v);
float Lerp(float a, float b, float t);  // t clamped to [0, 1]
Vec3 Lerp(const Vec3& a, const Vec3& b, float t);
Quat Slerp(const Quat& a, const Quat& b, float t);

}  // namespace math
}  // namespace th
