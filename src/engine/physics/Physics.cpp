// The platform's physics queries and settings, on the current world.
#include "platform/Physics.h"

#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"
#include "platform/GameObject.h"

namespace th {

// Returns null when collider.get() gives none, so callers have to test the result.
Transform* RaycastHit::transform() const {
  Collider* c = collider.get();
  return c ? &c->transform() : nullptr;
}

Rigidbody* RaycastHit::rigidbody() const {
  Collider* c = collider.get();
  return c ? c->attachedRigidbody() : nullptr;
}

namespace Physics {

namespace {
// Null without a current world or when Find has no physics for it; the queries then answer as if
// the scene were empty.
PhysicsWorld* CurrentPhysics() {
  World* world = World::Current();
  return world ? PhysicsWorld::Find(*world) : nullptr;
}
}  // namespace

// Clearing hit first keeps the data of an earlier cast from outliving a miss, since
// PhysicsWorld::Raycast fills it on success only.
bool Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance, int layerMask) {
  hit = RaycastHit{};
  PhysicsWorld* physics = CurrentPhysics();
  return physics && physics->Raycast(origin, direction, maxDistance, layerMask, &hit);
}

bool Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, int layerMask) {
  PhysicsWorld* physics = CurrentPhysics();
  return physics && physics->Raycast(origin, direction, maxDistance, layerMask, nullptr);
}

std::vector<Collider*> OverlapSphere(const Vec3& center, float radius, int layerMask) {
  PhysicsWorld* physics = CurrentPhysics();
  return physics ? physics->OverlapSphere(center, radius, layerMask) : std::vector<Collider*>{};
}

// Falls back to 9.81 downward along Y when there is no physics world to ask.
Vec3 Gravity() {
  PhysicsWorld* physics = CurrentPhysics();
  return physics ? physics->gravity() : Vec3(0, -9.81f, 0);
}

// Without a current world the new value is dropped, not remembered.
void SetGravity(const Vec3& gravity) {
  if (World* world = World::Current()) PhysicsWorld::Of(*world).setGravity(gravity);
}

}  // namespace Physics
}  // namespace th
