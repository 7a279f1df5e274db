#pragma once
#include "platform/Collider.h"

namespace th {

// A box of full edge lengths `size` around `center`, in local space.
class BoxCollider : public Collider {
 public:
  static constexpr const char* kTypeName = "BoxCollider";
  static void Register();

  const Vec3& center() const { return center_; }
  void setCenter(const Vec3& center);
  const Vec3& size() const { return size_; }
  void setSize(const Vec3& size);

 private:
  bool Describe(ColliderShape& shape) const override;
  Vec3 center_{0, 0, 0};
  Vec3 size_{1, 1, 1};
};

}  // namespace th
