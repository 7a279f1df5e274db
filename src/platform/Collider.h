#pragma once
// Base of the shapes that touch, trigger and answer queries. Tag and layer
// come from the collider's object. A collider belongs to the nearest enabled
// Rigidbody on its own object or its ancestors; without one it is static,
// and moving its object moves it.
#include <cstdint>

#include "platform/Component.h"
#include "platform/Math.h"

namespace th {

class PhysicsWorld;
class Rigidbody;
struct ColliderShape;

class Collider : public Component {
 public:
  static constexpr const char* kTypeName = "Collider";
  static void Register();  // before the shape types

  // A trigger reports enter and exit but pushes nothing.
  bool isTrigger() const { return isTrigger_; }
  void setTrigger(bool trigger);

  // The body this collider moves with, or null when it is static.
  Rigidbody* attachedRigidbody() const;

  // Where this collider's latest contact started, in world space (not triggers).
  const Vec3& lastContactPoint() const { return lastContactPoint_; }

  // Joining and leaving the simulation follow the component's enabled state.
  void OnEnabled() final;
  void OnDisabled() final;
  void OnDestroyed() final;

 protected:
  // Shape types call this when their geometry changes.
  void ShapeChanged();

 private:
  friend class PhysicsWorld;
  // Fills the local geometry; false when there is none to simulate.
  virtual bool Describe(ColliderShape& shape) const;

  bool isTrigger_ = false;
  Vec3 lastContactPoint_{0, 0, 0};
  PhysicsWorld* physics_ = nullptr;
  int slot_ = -1;
  uint32_t serial_ = 0;  // registration order; 0 until first enabled
};

}  // namespace th
