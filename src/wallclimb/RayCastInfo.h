#pragma once
#include "platform/Math.h"

// A ray-cast result kept as plain data; nothing reads it yet.
struct RayCastInfo {
  th::Vec3 point{0, 0, 0};
  th::Vec3 normal{0, 0, 0};
};
