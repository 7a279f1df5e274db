#pragma once
#include "platform/Collider.h"

namespace th {

// A capsule along a local axis; `height` is the full length, caps included
// (never less than the diameter).
class CapsuleCollider : public Collider {
 public:
  static constexpr const char* kTypeName = "CapsuleCollider";
  static void Register();

  enum class Axis { X, Y, Z };

  const Vec3& center() const { return center_; }
  void setCenter(const Vec3& center);
  float radius() const { return radius_; }
  void setRadius(float radius);
  float height() const { return height_; }
  void setHeight(float height);
  Axis direction() const { return direction_; }
  void setDirection(Axis axis);

 private:
  bool Describe(ColliderShape& shape) const override;
  Vec3 center_{0, 0, 0};
  float radius_ = 0.5f;
  float height_ = 2.0f;
  Axis direction_ = Axis::Y;
};

}  // namespace th
