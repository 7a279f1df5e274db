#pragma once
// Analytic IK for a two-segment limb (upper arm, forearm, hand; thigh, shin, foot).
#include "platform/Math.h"

namespace th {

class Transform;

class TwoBoneIK {
 public:
  // Default bend directions in the character's own space (it faces +Z):
  // elbows point down and back, knees up and forward.
  static constexpr Vec3 kArmBend{0.0f, -0.70710678f, -0.70710678f};
  static constexpr Vec3 kLegBend{0.0f, 0.70710678f, 0.70710678f};

  // Turns `upper` and `lower` so that `end` lands on `target`. Segment lengths
  // stay as they are; a target out of reach gets the limb straightened toward
  // it, one too close gets the limb folded as far as the lengths allow. The
  // middle joint bends toward `bendHint` (world space), taken perpendicular
  // to the line from `upper` to the target.
  static void Solve(Transform& upper, Transform& lower, const Transform& end, const Vec3& target, const Vec3& bendHint);

  // The bend the limb has now, when it is clearly bent; `fallback` (world
  // space) when the limb is nearly straight, with a smooth hand-over between.
  static Vec3 BendHint(const Vec3& upper, const Vec3& middle, const Vec3& end, const Vec3& fallback);

  // The shortest rotation taking direction `from` to direction `to`.
  static Quat FromTo(const Vec3& from, const Vec3& to);
};

}  // namespace th
