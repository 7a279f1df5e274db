/*
 * Rotation and interpolation helpers that take and return angles in degrees and convert to radians
 * for glm. Euler and EulerAngles share one axis order and must be changed together.
 */
#include "platform/Math.h"

#include <algorithm>
#include <cmath>

namespace th::math {

namespace {
Quat AxisRotation(float degrees, const Vec3& axis) {
  return glm::angleAxis(glm::radians(degrees), axis);
}
float WrapDegrees(float d) {
  // fmod keeps the sign, so -90 stays -90 and becomes 270 on the next line.
  d = std::fmod(d, 360.0f);
  if (d < 0) d += 360.0f;
  // A tiny negative such as -1e-6 rounds to exactly 360 after the addition, and this brings it
  // back to 0.
  if (d >= 360.0f) d -= 360.0f;
  return d;
}
}  // namespace

Quat Euler(const Vec3& degrees) {
  // Z first, then X, then Y.
  return AxisRotation(degrees.y, kUp) * AxisRotation(degrees.x, kRight) * AxisRotation(degrees.z, kForward);
}

Vec3 EulerAngles(const Quat& q) {
  // Inverse of Euler() for the Y * X * Z order.
  const glm::mat3 m = glm::mat3_cast(q);
  // m[col][row]; with R = Ry Rx Rz, row 1 col 2 gives -sin(x).
  const float sx = std::clamp(-m[2][1], -1.0f, 1.0f);
  float x = std::asin(sx), y, z;
  if (std::abs(sx) < 0.9999f) {
    // Both arguments carry the factor cos(x), which cancels in atan2; near 90 degrees of pitch it
    // approaches zero, hence the separate branch.
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    // Gimbal lock: fold Z into Y.
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0;
  }
  return {WrapDegrees(glm::degrees(x)), WrapDegrees(glm::degrees(y)), WrapDegrees(glm::degrees(z))};
}

Quat AngleAxis(float degrees, const Vec3& axis) {
  return AxisRotation(degrees, glm::normalize(axis));
}

// Builds an orthonormal basis with Z along forward; up only settles the roll. A forward too short
// to give a direction yields the identity.
Quat LookRotation(const Vec3& forward, const Vec3& up) {
  const float len = glm::length(forward);
  if (len < 1e-6f) return Identity();
  const Vec3 z = forward / len;
  Vec3 x = glm::cross(up, z);
  if (glm::length(x) < 1e-6f) {
    // Up parallel to forward: any perpendicular will do.
    x = glm::cross(std::abs(z.y) < 0.99f ? kUp : kForward, z);
  }
  x = glm::normalize(x);
  const Vec3 y = glm::cross(z, x);
  return glm::normalize(glm::quat_cast(glm::mat3(x, y, z)));
}

float Angle(const Quat& a, const Quat& b) {
  // q and -q are the same rotation, so the sign is dropped. The upper limit keeps rounding from
  // pushing acos out of its domain.
  const float d = std::min(std::abs(glm::dot(a, b)), 1.0f);
  return glm::degrees(2.0f * std::acos(d));
}

Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees) {
  const float angle = Angle(from, to);
  if (angle <= maxDegrees || angle < 1e-5f) return to;
  // With 90 degrees to go and a limit of 30, this covers a third of the way.
  return glm::slerp(from, to, maxDegrees / angle);
}

Vec3 MoveTowards(const Vec3& from, const Vec3& to, float maxDistance) {
  const Vec3 d = to - from;
  const float len = glm::length(d);
  if (len <= maxDistance || len < 1e-7f) return to;
  return from + d / len * maxDistance;
}

float Distance(const Vec3& a, const Vec3& b) {
  return glm::length(a - b);
}
float Clamp01(float v) {
  return std::clamp(v, 0.0f, 1.0f);
}
// t is clamped, so Lerp(10, 20, 1.5) gives 20 rather than 25.
float Lerp(float a, float b, float t) {
  return a + (b - a) * Clamp01(t);
}
Vec3 Lerp(const Vec3& a, const Vec3& b, float t) {
  return a + (b - a) * Clamp01(t);
}
Quat Slerp(const Quat& a, const Quat& b, float t) {
  return glm::slerp(a, b, Clamp01(t));
}

}  // namespace th::math
