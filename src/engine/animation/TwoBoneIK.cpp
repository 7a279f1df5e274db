/*
 * Solves a three-joint chain in closed form. Solve finds where the middle joint must go by the law
 * of cosines, in the plane given by the target line and a bend direction, then turns the upper
 * joint and after it the lower one with FromTo. BendHint derives a bend direction from joint
 * positions, which can serve as the hint for Solve. No state is kept between calls.
 */
#include "engine/animation/TwoBoneIK.h"

#include <algorithm>
#include <cmath>

#include "platform/Transform.h"

namespace th {

namespace {
constexpr float kTwoBoneEpsilon = 1e-6f;

// Expects a unit vector. Near vertical, the up axis would give a cross product close to zero, so
// the right axis takes over once |d.y| reaches 0.9.
Vec3 TwoBoneAnyPerpendicular(const Vec3& d) {
  const Vec3 other = std::abs(d.y) < 0.9f ? math::kUp : math::kRight;
  return glm::normalize(glm::cross(d, other));
}
}  // namespace

Quat TwoBoneIK::FromTo(const Vec3& from, const Vec3& to) {
  const float lf = glm::length(from), lt = glm::length(to);
  if (lf < kTwoBoneEpsilon || lt < kTwoBoneEpsilon) return math::Identity();
  const Vec3 a = from / lf, b = to / lt;
  const float d = glm::dot(a, b);
  if (d > 1.0f - 1e-7f) return math::Identity();
  // For opposite directions both 1 + d and the cross product vanish, leaving nothing to normalize,
  // so a half turn about any perpendicular axis is used.
  if (d < -1.0f + 1e-7f) return glm::angleAxis(glm::pi<float>(), TwoBoneAnyPerpendicular(a));
  const Vec3 axis = glm::cross(a, b);
  // Half-angle form: exact and cheap.
  return glm::normalize(Quat(1.0f + d, axis.x, axis.y, axis.z));
}

Vec3 TwoBoneIK::BendHint(const Vec3& upper, const Vec3& middle, const Vec3& end, const Vec3& fallback) {
  const Vec3 line = end - upper;
  const float len = glm::length(line);
  const float chain = glm::length(middle - upper) + glm::length(end - middle);
  if (len < kTwoBoneEpsilon || chain < kTwoBoneEpsilon) return fallback;
  const Vec3 dir = line / len;
  const Vec3 rel = middle - upper;
  const Vec3 off = rel - dir * glm::dot(rel, dir);
  const float offLen = glm::length(off);
  // Below 5% of the chain's length the current bend is noise; fade to the fallback.
  const float trust = std::clamp(offLen / (0.05f * chain), 0.0f, 1.0f);
  const Vec3 fb = glm::length(fallback) > kTwoBoneEpsilon ? glm::normalize(fallback) : Vec3(0);
  if (offLen < kTwoBoneEpsilon) return fb;
  // With a chain of length 2, an offset of 0.05 gives a trust of 0.05 / 0.1 = 0.5, an even mix.
  // The blend is not unit length, and Solve normalizes it.
  return off / offLen * trust + fb * (1.0f - trust);
}

void TwoBoneIK::Solve(Transform& upper, Transform& lower, const Transform& end, const Vec3& target,
                      const Vec3& bendHint) {
  const Vec3 a = upper.position();
  const Vec3 b = lower.position();
  const Vec3 c = end.position();
  const float l1 = glm::length(b - a), l2 = glm::length(c - b);
  if (l1 < kTwoBoneEpsilon || l2 < kTwoBoneEpsilon) return;
  const Vec3 toTarget = target - a;
  float d = glm::length(toTarget);
  if (d < kTwoBoneEpsilon) return;
  const Vec3 dir = toTarget / d;
  // With lengths 3 and 2 the reach is 1 to 5. A target at 7 becomes 5, which makes cosA (9 + 25 -
  // 4) / 30 = 1, a straight limb.
  d = std::clamp(d, std::abs(l1 - l2), l1 + l2);

  // Only the part of the hint across the target line can steer the bend; a hint along that line
  // leaves nothing, and any perpendicular is taken.
  Vec3 n = bendHint - dir * glm::dot(bendHint, dir);
  n = glm::length(n) > kTwoBoneEpsilon ? glm::normalize(n) : TwoBoneAnyPerpendicular(dir);

  // Law of cosines for the angle at the upper joint.
  const float cosA = std::clamp((l1 * l1 + d * d - l2 * l2) / (2.0f * l1 * d), -1.0f, 1.0f);
  const float sinA = std::sqrt(std::max(0.0f, 1.0f - cosA * cosA));
  const Vec3 middle = a + dir * (l1 * cosA) + n * (l1 * sinA);

  upper.setRotation(FromTo(b - a, middle - a) * upper.rotation());
  // Read again because turning the upper joint moves the joints below it; b and c still hold the
  // old positions.
  const Vec3 middleNow = lower.position();
  const Vec3 endNow = end.position();
  // Uses the clamped distance, so the goal is a point the lower segment can reach.
  const Vec3 goal = a + dir * d;
  lower.setRotation(FromTo(endNow - middleNow, goal - middleNow) * lower.rotation());
}

}  // namespace th
