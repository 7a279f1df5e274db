#pragma once
// Queries and settings of the current world's simulation. Queries see every
// enabled collider where its object is now, triggers included.
#include <limits>
#include <vector>

#include "platform/Collider.h"
#include "platform/Math.h"
#include "platform/Ref.h"

namespace th {

class Rigidbody;

struct RaycastHit {
  Vec3 point{0, 0, 0};
  Vec3 normal{0, 0, 0};  // of the surface hit, unit length
  float distance = 0;    // from the ray's origin
  Ref<Collider> collider;

  Transform* transform() const;
  Rigidbody* rigidbody() const;
};

namespace Physics {

constexpr int kAllLayers = ~0;
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// The nearest collider on a layer of `layerMask` that the ray meets within
// `maxDistance`. A ray that starts inside a collider does not hit that one.
bool Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance = kInfinity,
             int layerMask = kAllLayers);
bool Raycast(const Vec3& origin, const Vec3& direction, float maxDistance = kInfinity, int layerMask = kAllLayers);
// Every collider on a layer of `layerMask` touching the sphere, in registration order.
std::vector<Collider*> OverlapSphere(const Vec3& center, float radius, int layerMask = kAllLayers);

Vec3 Gravity();  // (0, -9.81, 0) unless set
void SetGravity(const Vec3& gravity);

}  // namespace Physics
}  // namespace th
