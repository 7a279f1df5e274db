#pragma once
// The local geometry a collider hands to the simulation.
#include <vector>

#include "platform/Math.h"

namespace th {

struct ColliderShape {
  enum class Kind { Sphere, Box, Capsule, Hull };
  Kind kind = Kind::Sphere;
  Vec3 center{0, 0, 0};                       // offset in the object's local space
  Vec3 size{1, 1, 1};                         // box: full edge lengths
  float radius = 0.5f;                        // sphere, capsule
  float height = 2.0f;                        // capsule, caps included
  int axis = 1;                               // capsule: 0 X, 1 Y, 2 Z
  const std::vector<Vec3>* points = nullptr;  // hull, local space
};

}  // namespace th
