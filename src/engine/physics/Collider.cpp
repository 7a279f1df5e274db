/*
 * Ties a collider to the physics world: enabling adds it, disabling or destroying removes it, and
 * a changed trigger flag or shape asks for a rebuild. While physics_ is null, changes stay in the
 * component until it is added.
 */
#include "platform/Collider.h"

#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Rigidbody.h"
#include "platform/TypeRegistry.h"

namespace th {

void Collider::Register() {
  TypeRegistry::Get().Register<Collider>().Field("isTrigger", &Collider::isTrigger_);
}

void Collider::OnEnabled() {
  PhysicsWorld::Of(*World::Current()).Add(*this);
}
void Collider::OnDisabled() {
  if (physics_) physics_->Remove(*this);
}
// Remove clears physics_, so this does nothing when OnDisabled has already run.
void Collider::OnDestroyed() {
  if (physics_) physics_->Remove(*this);
}

void Collider::setTrigger(bool trigger) {
  if (trigger == isTrigger_) return;
  isTrigger_ = trigger;
  if (physics_) physics_->Rebuild(*this);
}

// The climb starts at the collider's own object, so the nearest active body wins and a disabled
// one is passed over.
Rigidbody* Collider::attachedRigidbody() const {
  for (const Transform* t = &transform(); t; t = t->parent())
    for (Component* c : t->gameObject().components())
      if (auto* rb = dynamic_cast<Rigidbody*>(c); rb && rb->isActiveAndEnabled()) return rb;
  return nullptr;
}

void Collider::ShapeChanged() {
  if (physics_) physics_->Rebuild(*this);
}

bool Collider::Describe(ColliderShape&) const {
  Log::Error("object '{}': a plain Collider has no shape; use a sphere, box, capsule or mesh collider",
             gameObject().name());
  return false;
}

}  // namespace th
