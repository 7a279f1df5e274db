/*
 * Feeds the component's centre and edge lengths to the simulation: Describe copies them out, and a
 * setter that accepts a value calls ShapeChanged, so a collider already in a physics world is
 * rebuilt from it.
 */
#include "platform/BoxCollider.h"

#include "engine/physics/ColliderShape.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/TypeRegistry.h"

namespace th {

void BoxCollider::Register() {
  TypeRegistry::Get()
      .Register<BoxCollider>(Collider::kTypeName)
      .Field("center", &BoxCollider::center_)
      .Field("size", &BoxCollider::size_);
}

void BoxCollider::setCenter(const Vec3& center) {
  center_ = center;
  ShapeChanged();
}

void BoxCollider::setSize(const Vec3& size) {
  // Written as a negated test so that NaN, for which no comparison holds, is turned away too; zero
  // edges pass.
  if (!(size.x >= 0 && size.y >= 0 && size.z >= 0)) {
    Log::Error("box collider on '{}': size ({}, {}, {}) has a negative edge; keeping the old size", gameObject().name(),
               size.x, size.y, size.z);
    return;
  }
  size_ = size;
  ShapeChanged();
}

bool BoxCollider::Describe(ColliderShape& shape) const {
  shape.kind = ColliderShape::Kind::Box;
  shape.center = center_;
  shape.size = size_;  // the builder takes edge lengths as sizes, whatever their sign
  return true;
}

}  // namespace th
