#pragma once
#include <vector>

#include "platform/Collider.h"

namespace th {

// A mesh's collision stand-in: the convex hull of its vertices when `convex`,
// else the box that bounds them (local space either way).
class MeshCollider : public Collider {
 public:
  static constexpr const char* kTypeName = "MeshCollider";
  static void Register();

  const std::vector<Vec3>& vertices() const { return vertices_; }
  void setVertices(std::vector<Vec3> vertices);
  bool convex() const { return convex_; }
  void setConvex(bool convex);

 private:
  bool Describe(ColliderShape& shape) const override;
  std::vector<Vec3> vertices_;
  bool convex_ = true;
};

}  // namespace th
