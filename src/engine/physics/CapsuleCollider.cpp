/*
 * Describes a capsule to the simulation by centre, radius, height and axis. The setters refuse bad
 * lengths and then ask for a rebuild, while Describe normalises once more, because the registered
 * fields are bound to the members directly and bypass those checks.
 */
#include "platform/CapsuleCollider.h"

#include "engine/physics/ColliderShape.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/TypeRegistry.h"

namespace th {

void CapsuleCollider::Register() {
  TypeRegistry::Get()
      .Register<CapsuleCollider>(Collider::kTypeName)
      .Field("center", &CapsuleCollider::center_)
      .Field("radius", &CapsuleCollider::radius_)
      .Field("height", &CapsuleCollider::height_)
      .EnumField("direction", &CapsuleCollider::direction_, {"X", "Y", "Z"});
}

void CapsuleCollider::setCenter(const Vec3& center) {
  center_ = center;
  ShapeChanged();
}

void CapsuleCollider::setRadius(float radius) {
  // NaN fails this test as well, so the old radius survives it.
  if (!(radius >= 0)) {
    Log::Error("capsule collider on '{}': radius {} is negative; keeping {}", gameObject().name(), radius, radius_);
    return;
  }
  radius_ = radius;
  ShapeChanged();
}

void CapsuleCollider::setHeight(float height) {
  if (!(height >= 0)) {
    Log::Error("capsule collider on '{}': height {} is negative; keeping {}", gameObject().name(), height, height_);
    return;
  }
  height_ = height;
  ShapeChanged();
}

void CapsuleCollider::setDirection(Axis axis) {
  direction_ = axis;
  ShapeChanged();
}

bool CapsuleCollider::Describe(ColliderShape& shape) const {
  shape.kind = ColliderShape::Kind::Capsule;
  shape.center = center_;
  // A radius of -0.5 that came in through the registered field is built as 0.5.
  shape.radius = std::abs(radius_);
  shape.height = std::abs(height_);
  const int axis = static_cast<int>(direction_);
  // The axis later picks a scale component, so it has to be 0, 1 or 2; the collider is still built
  // after the error.
  if (axis < 0 || axis > 2) {
    Log::Error("capsule collider on '{}': direction {} is not X, Y or Z; using Y", gameObject().name(), axis);
    shape.axis = 1;
  } else {
    shape.axis = axis;
  }
  return true;
}

}  // namespace th
