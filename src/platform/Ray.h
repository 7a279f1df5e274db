#pragma once
#include "platform/Math.h"

namespace th {

// A half line; `direction` is unit length when it comes from a camera.
struct Ray {
  Vec3 origin{0, 0, 0};
  Vec3 direction{0, 0, 1};
  Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

}  // namespace th
