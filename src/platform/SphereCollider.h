#pragma once
#include "platform/Collider.h"

namespace th {

// A sphere around `center` (local space); the radius grows with the largest
// axis of the object's scale.
class SphereCollider : public Collider {
 public:
  static constexpr const char* kTypeName = "SphereCollider";
  static void Register();

  const Vec3& center() const { return center_; }
  void setCenter(const Vec3& center);
  float radius() const { return radius_; }
  void setRadius(float radius);

 private:
  bool Describe(ColliderShape& shape) const override;
  Vec3 center_{0, 0, 0};
  float radius_ = 0.5f;
};

}  // namespace th
