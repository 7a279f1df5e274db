#pragma once
// Sits on a projectile's collider objects and hands what touches them to the
// StoneProjectile on its object or above it.
#include "platform/Collider.h"
#include "platform/Component.h"

class CollisionGetter : public th::Component {
 public:
  static constexpr const char* kTypeName = "CollisionGetter";

  bool sendCollisionEvent = true;
  bool sendTriggerEvent = true;

  void OnCollision(th::Collider& col);

  void OnCollisionEnter(th::Collider& other) override;
  void OnTriggerEnter(th::Collider& other) override;
};
