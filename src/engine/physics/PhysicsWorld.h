#pragma once
// The simulation behind one World's physics components, over Bullet. One per
// World, made when the first body or collider joins and torn down with the
// World. Engine-private: game code sees platform/Physics.h and the components.
//
// Frame stage: fixed steps of the world's fixedDelta until caught up, at most
// kMaxStepsPerFrame per frame (the rest of a long frame is dropped). Each step
// syncs moved transforms in, steps Bullet, writes dynamic bodies back to their
// transforms, then hands out trigger and contact callbacks (order in
// docs/architecture.md).
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/Math.h"

class btDiscreteDynamicsWorld;
class btRigidBody;
class btTypedConstraint;

namespace th {

class World;
class Collider;
class Rigidbody;
struct RaycastHit;

class PhysicsWorld {
 public:
  static constexpr int kMaxStepsPerFrame = 3;

  static PhysicsWorld& Of(World& world);
  static PhysicsWorld* Find(const World& world);  // null until something joined

  explicit PhysicsWorld(World& world);
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  World& world() const;

  // The frame stage: as many fixed steps as `delta` seconds call for.
  void Advance(float delta);
  // One fixed step and its callbacks.
  void Step();
  long stepCount() const;

  Vec3 gravity() const;
  void setGravity(const Vec3& gravity);

  bool Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, int layerMask, RaycastHit* hit);
  std::vector<Collider*> OverlapSphere(const Vec3& center, float radius, int layerMask);

  // Brings added, removed, re-parented and moved components into the simulation
  // now; steps and queries do it by themselves.
  void Sync();

  // For engine code that builds on the simulation (ragdoll joints).
  btDiscreteDynamicsWorld& dynamicsWorld();
  // The component's body, or null while it is outside the simulation. The same
  // object for as long as the component stays enabled.
  btRigidBody* BodyOf(const Rigidbody& body);
  // Adds a joint between two bodies of this world. The world takes it out of the
  // simulation again when either body leaves; the caller owns the object and
  // removes it (RemoveConstraint) before deleting it.
  void AddConstraint(btTypedConstraint& joint, bool disableCollisionsBetweenBodies = true);
  void RemoveConstraint(btTypedConstraint& joint);
  bool HasConstraint(const btTypedConstraint& joint) const;

  // Called by the components.
  void Add(Collider& collider);
  void Remove(Collider& collider);
  void Rebuild(Collider& collider);  // shape or trigger flag changed
  void Add(Rigidbody& body);
  void Remove(Rigidbody& body);
  void SettingsChanged(Rigidbody& body);  // mass, drag, gravity, kinematic

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace th
