/*
 * Gives the simulation the convex hull of its vertices or, with convex_ off, their bounding box in
 * local space; a setter that changes something calls ShapeChanged to have it rebuilt.
 */
#include "platform/MeshCollider.h"

#include "engine/physics/ColliderShape.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/TypeRegistry.h"

namespace th {

void MeshCollider::Register() {
  TypeRegistry::Get()
      .Register<MeshCollider>(Collider::kTypeName)
      .Field("vertices", &MeshCollider::vertices_)
      .Field("convex", &MeshCollider::convex_);
}

void MeshCollider::setVertices(std::vector<Vec3> vertices) {
  vertices_ = std::move(vertices);
  ShapeChanged();
}

void MeshCollider::setConvex(bool convex) {
  if (convex == convex_) return;
  convex_ = convex;
  ShapeChanged();
}

bool MeshCollider::Describe(ColliderShape& shape) const {
  if (vertices_.empty()) {
    Log::Error("mesh collider on '{}': it has no vertices, so it collides with nothing", gameObject().name());
    return false;
  }
  if (convex_) {
    shape.kind = ColliderShape::Kind::Hull;
    // The vertices are lent, not copied, so the shape has to be built before vertices_ changes.
    shape.points = &vertices_;
    return true;
  }
  Vec3 lo = vertices_[0], hi = vertices_[0];
  for (const Vec3& v : vertices_) {
    lo = glm::min(lo, v);
    hi = glm::max(hi, v);
  }
  // Corners (0, 0, 0) and (2, 4, 6) give centre (1, 2, 3) and size (2, 4, 6).
  shape.kind = ColliderShape::Kind::Box;
  shape.center = 0.5f * (lo + hi);
  shape.size = hi - lo;
  return true;
}

}  // namespace th
