/*
 * Gives the collision side a sphere from a stored centre and radius: setters that accept a value
 * call ShapeChanged, and Describe fills the shape on request.
 */
#include "platform/SphereCollider.h"

#include "engine/physics/ColliderShape.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/TypeRegistry.h"

namespace th {

void SphereCollider::Register() {
  TypeRegistry::Get()
      .Register<SphereCollider>(Collider::kTypeName)
      .Field("center", &SphereCollider::center_)
      .Field("radius", &SphereCollider::radius_);
}

void SphereCollider::setCenter(const Vec3& center) {
  center_ = center;
  ShapeChanged();
}

void SphereCollider::setRadius(float radius) {
  // Written as a negation so that NaN, which fails every comparison, is refused as well.
  if (!(radius >= 0)) {
    Log::Error("sphere collider on '{}': radius {} is negative; keeping {}", gameObject().name(), radius, radius_);
    return;
  }
  radius_ = radius;
  ShapeChanged();
}

bool SphereCollider::Describe(ColliderShape& shape) const {
  shape.kind = ColliderShape::Kind::Sphere;
  shape.center = center_;
  shape.radius = radius_;
  if (!(radius_ >= 0)) {
    // A stored -2 is reported and described as 2, while radius_ itself stays -2.
    Log::Error("sphere collider on '{}': radius {} is negative; using its size", gameObject().name(), radius_);
    shape.radius = std::abs(radius_);
  }
  return true;
}

}  // namespace th
