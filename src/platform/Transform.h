/*
 * Keeps one object's place in the scene tree and converts between its local space and the world.
 * The local position, rotation and scale are the stored state; the world matrix and rotation are
 * caches guarded by a dirty flag. Parent and child links are raw pointers, so they don't keep the
 * transforms they point to alive.
 */
#pragma once
#include <string_view>
#include <vector>

#include "platform/Math.h"

namespace th {

class GameObject;

// Position, rotation and scale relative to the parent; world values are
// cached and recomputed lazily when an ancestor changes.
class Transform {
 public:
  explicit Transform(GameObject& owner) : owner_(&owner) {}
  // Parents and children refer to a transform by its address, so a copy would carry links that no
  // other node returns.
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  GameObject& gameObject() const { return *owner_; }

  const Vec3& localPosition() const { return localPosition_; }
  const Quat& localRotation() const { return localRotation_; }
  const Vec3& localScale() const { return localScale_; }
  void setLocalPosition(const Vec3& p);
  void setLocalRotation(const Quat& q);
  void setLocalScale(const Vec3& s);
  // Only the quaternion is kept, so angles may read back differently: 370 degrees about one axis
  // is the same rotation as 10.
  void setLocalEulerAngles(const Vec3& degrees) { setLocalRotation(math::Euler(degrees)); }
  Vec3 localEulerAngles() const { return math::EulerAngles(localRotation_); }

  Vec3 position() const;
  Quat rotation() const;
  Vec3 lossyScale() const;
  Vec3 eulerAngles() const { return math::EulerAngles(rotation()); }
  void setPosition(const Vec3& p);
  void setRotation(const Quat& q);
  void setEulerAngles(const Vec3& degrees) { setRotation(math::Euler(degrees)); }
  void SetPositionAndRotation(const Vec3& p, const Quat& q);

  Vec3 forward() const;
  Vec3 up() const;
  Vec3 right() const;
  void LookAt(const Vec3& worldPoint, const Vec3& worldUp = math::kUp);
  // Goes through the world position, so a parent's rotation or scale doesn't bend or stretch the
  // delta.
  void Translate(const Vec3& worldDelta) { setPosition(position() + worldDelta); }
  void Rotate(const Vec3& eulerDegrees);  // in local space

  const Mat4& localToWorld() const;
  Mat4 worldToLocal() const;
  Vec3 TransformPoint(const Vec3& p) const;
  Vec3 InverseTransformPoint(const Vec3& p) const;
  Vec3 TransformDirection(const Vec3& d) const;
  Vec3 InverseTransformDirection(const Vec3& d) const;

  Transform* parent() const { return parent_; }
  // Keeps the world pose when worldPositionStays, else keeps the local values.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  void DetachFromParent() { SetParent(nullptr, true); }
  size_t childCount() const { return children_.size(); }
  // The index is unchecked and must be below childCount().
  Transform* GetChild(size_t i) const { return children_[i]; }
  const std::vector<Transform*>& children() const { return children_; }
  Transform* Find(std::string_view childName) const;  // direct children only
  bool IsChildOf(const Transform& ancestor) const;    // true for itself too
  Transform& root();

 private:
  friend class World;
  void MarkDirty();

  GameObject* owner_;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  Vec3 localPosition_{0, 0, 0};
  Quat localRotation_{1, 0, 0, 0};
  Vec3 localScale_{1, 1, 1};
  // Mutable so that const getters can refill the cache.
  mutable Mat4 localToWorld_{1.0f};
  mutable Quat worldRotation_{1, 0, 0, 0};
  mutable bool dirty_ = true;
};

}  // namespace th
