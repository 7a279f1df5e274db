/*
 * Keeps a tree of local poses and works out world poses on demand. A changed local value marks the
 * node and its subtree dirty; the next world read climbs to the parent, rebuilds the cached matrix
 * and rotation, and clears the flag. World setters convert into the parent's space and end in the
 * local setters, so they share the same marking.
 */
#include "platform/Transform.h"

#include <algorithm>

#include "engine/core/TransformEdits.h"
#include "platform/GameObject.h"

namespace th {

void Transform::MarkDirty() {
  // Counted before the early return, so an edit to a node that is already dirty still shows in the
  // total.
  ++detail::g_transformEdits;
  if (dirty_) return;  // descendants are dirty already
  dirty_ = true;
  for (Transform* c : children_) c->MarkDirty();
}

// A write of the value already there marks nothing: idle animators rewrite
// their pose every frame, and a mark would re-sync whole subtrees.
void Transform::setLocalPosition(const Vec3& p) {
  if (p == localPosition_) return;
  localPosition_ = p;
  dirty_ = false;
  MarkDirty();
}
void Transform::setLocalRotation(const Quat& q) {
  if (q == localRotation_) return;
  // A q that differs from the stored rotation just in length becomes equal here, and the second
  // test then skips the mark.
  const Quat n = glm::normalize(q);
  if (n == localRotation_) return;
  localRotation_ = n;
  dirty_ = false;
  MarkDirty();
}
void Transform::setLocalScale(const Vec3& s) {
  if (s == localScale_) return;
  localScale_ = s;
  dirty_ = false;
  MarkDirty();
}

const Mat4& Transform::localToWorld() const {
  if (dirty_) {
    Mat4 local = glm::mat4_cast(localRotation_);
    // Scaling the rotation's columns applies scale first, then rotation, then the translation set
    // below.
    local[0] *= localScale_.x;
    local[1] *= localScale_.y;
    local[2] *= localScale_.z;
    local[3] = Vec4(localPosition_, 1.0f);
    if (parent_) {
      localToWorld_ = parent_->localToWorld() * local;
      // Built from rotations alone, so a parent's scale cannot skew it.
      worldRotation_ = glm::normalize(parent_->rotation() * localRotation_);
    } else {
      localToWorld_ = local;
      worldRotation_ = localRotation_;
    }
    dirty_ = false;
  }
  return localToWorld_;
}

Mat4 Transform::worldToLocal() const {
  return glm::inverse(localToWorld());
}
Vec3 Transform::position() const {
  return Vec3(localToWorld()[3]);
}
Quat Transform::rotation() const {
  localToWorld();
  return worldRotation_;
}
// Takes the lengths of the matrix columns, so no component is ever negative.
Vec3 Transform::lossyScale() const {
  const Mat4& m = localToWorld();
  return {glm::length(Vec3(m[0])), glm::length(Vec3(m[1])), glm::length(Vec3(m[2]))};
}

void Transform::setPosition(const Vec3& p) {
  setLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p);
}
void Transform::setRotation(const Quat& q) {
  setLocalRotation(parent_ ? glm::inverse(parent_->rotation()) * q : q);
}
void Transform::SetPositionAndRotation(const Vec3& p, const Quat& q) {
  setPosition(p);
  setRotation(q);
}

Vec3 Transform::forward() const {
  return rotation() * math::kForward;
}
Vec3 Transform::up() const {
  return rotation() * math::kUp;
}
Vec3 Transform::right() const {
  return rotation() * math::kRight;
}

void Transform::LookAt(const Vec3& worldPoint, const Vec3& worldUp) {
  const Vec3 d = worldPoint - position();
  if (glm::length(d) > 1e-6f) setRotation(math::LookRotation(d, worldUp));
}

// Multiplies on the right, so the turn is about the transform's own axes.
void Transform::Rotate(const Vec3& eulerDegrees) {
  setLocalRotation(localRotation_ * math::Euler(eulerDegrees));
}

Vec3 Transform::TransformPoint(const Vec3& p) const {
  return Vec3(localToWorld() * Vec4(p, 1.0f));
}
Vec3 Transform::InverseTransformPoint(const Vec3& p) const {
  return Vec3(worldToLocal() * Vec4(p, 1.0f));
}
Vec3 Transform::TransformDirection(const Vec3& d) const {
  return rotation() * d;
}
Vec3 Transform::InverseTransformDirection(const Vec3& d) const {
  return glm::inverse(rotation()) * d;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  if (parent == parent_) return;
  if (parent && parent->IsChildOf(*this)) return;  // would make a cycle
  // The world pose must be read before relinking, because these getters go through parent_.
  const Vec3 worldPos = position();
  const Quat worldRot = rotation();
  const Vec3 worldScale = lossyScale();
  const bool wasActive = owner_->activeInHierarchy();
  if (parent_) {
    auto& siblings = parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  }
  parent_ = parent;
  if (parent_) parent_->children_.push_back(this);
  if (worldPositionStays) {
    localPosition_ = parent_ ? parent_->InverseTransformPoint(worldPos) : worldPos;
    localRotation_ = parent_ ? glm::normalize(glm::inverse(parent_->rotation()) * worldRot) : worldRot;
    // A world scale of 6 under a parent scale of 2 gives a local 3; a zero parent axis gives 0
    // instead of dividing by zero.
    const Vec3 ps = parent_ ? parent_->lossyScale() : Vec3(1);
    localScale_ = {ps.x != 0 ? worldScale.x / ps.x : 0, ps.y != 0 ? worldScale.y / ps.y : 0,
                   ps.z != 0 ? worldScale.z / ps.z : 0};
  }
  dirty_ = false;
  MarkDirty();
  owner_->OnParentChanged(wasActive);
}

// Looks at direct children alone and returns the first match in child order, or null.
Transform* Transform::Find(std::string_view childName) const {
  for (Transform* c : children_)
    if (c->gameObject().name() == childName) return c;
  return nullptr;
}

// The walk starts at this node, so a transform counts as its own child; SetParent relies on that
// to refuse itself as parent.
bool Transform::IsChildOf(const Transform& ancestor) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == &ancestor) return true;
  return false;
}

Transform& Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return *t;
}

}  // namespace th
