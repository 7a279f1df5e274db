// Shapes and bodies: building Bullet shapes, placing colliders on bodies, body settings.
#include <algorithm>
#include <cmath>

#include "engine/physics/ColliderShape.h"
#include "engine/physics/PhysicsState.h"
#include "platform/Collider.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Rigidbody.h"

namespace th {

namespace {

// Bakes the object's scale into the shape, so poses carry none. Radii and box half extents use the
// scale's absolute value and are raised to at least kMin, which keeps flat or zero-scaled
// colliders from collapsing. A sphere follows the largest scale axis.
std::unique_ptr<btCollisionShape> PhysBuildShape(const ColliderShape& d, const Vec3& rawScale) {
  const Vec3 s = PhysAbs(rawScale);
  constexpr float kMin = 1e-4f;
  switch (d.kind) {
    case ColliderShape::Kind::Sphere:
      return std::make_unique<btSphereShape>(std::max(kMin, d.radius * std::max({s.x, s.y, s.z})));
    case ColliderShape::Kind::Box: {
      // Size (2, 1, 0) at scale 1 gives half extents (1, 0.5, 0.0001), and so a margin of 0.000025
      // instead of 0.04.
      const Vec3 half = glm::max(Vec3(kMin), 0.5f * PhysAbs(d.size) * s);
      auto box = std::make_unique<btBoxShape>(PhysToBt(half));
      // The margin sits inside the box; thin boxes need a thinner one.
      box->setMargin(std::min(0.04f, 0.25f * std::min({half.x, half.y, half.z})));
      return box;
    }
    case ColliderShape::Kind::Capsule: {
      // Bullet's capsule height leaves out the caps. Radius 0.5 and height 2 along Y at scale (2,
      // 3, 1) give along 3, across 2, r 1 and cylinder 6 - 2 = 4. A height below 2 * r leaves
      // cylinder 0, which is a sphere.
      const int a = std::clamp(d.axis, 0, 2);
      const float along = s[a];
      const float across = std::max(s[(a + 1) % 3], s[(a + 2) % 3]);
      const float r = std::max(kMin, d.radius * across);
      const float cylinder = std::max(0.0f, d.height * along - 2 * r);
      if (a == 0) return std::make_unique<btCapsuleShapeX>(r, cylinder);
      if (a == 2) return std::make_unique<btCapsuleShapeZ>(r, cylinder);
      return std::make_unique<btCapsuleShape>(r, cylinder);
    }
    case ColliderShape::Kind::Hull: {
      // Points take the signed scale, so a mirrored object gets a mirrored hull. Passing false
      // puts off the bounds update, which recalcLocalAabb then does once.
      auto hull = std::make_unique<btConvexHullShape>();
      if (d.points)
        for (const Vec3& p : *d.points) hull->addPoint(PhysToBt(p * rawScale), false);
      hull->recalcLocalAabb();
      hull->setMargin(0.005f);  // the margin pads the hull, so keep it thin
      return hull;
    }
  }
  return nullptr;
}

}  // namespace

// Pose of a point `offset` (in `t`'s local space) in the frame of `ancestor`'s
// body: position and rotation without the ancestor's own scale.
void PhysPoseIn(const Transform& t, const Transform& ancestor, const Vec3& offset, Vec3& pos, Quat& rot) {
  Vec3 p = offset;
  Quat q(1, 0, 0, 0);
  // The climb stops short of ancestor, whose scale is applied at the end because the body's frame
  // has none: with no offset, a child at local (1, 0, 0) under a body of scale 2 lands at (2, 0,
  // 0).
  for (const Transform* x = &t; x && x != &ancestor; x = x->parent()) {
    p = x->localPosition() + x->localRotation() * (x->localScale() * p);
    q = x->localRotation() * q;
  }
  pos = p * ancestor.lossyScale();
  rot = glm::normalize(q);
}

btVector3 PhysicsWorld::Impl::InertiaOf(const PhysBodyEntry& b, float mass) const {
  btVector3 inertia(0, 0, 0);
  if (b.direct) {
    b.solids[0]->shape->calculateLocalInertia(mass, inertia);
    return inertia;
  }
  // Bullet does not turn a body whose inertia is zero, so one without solids gets a small value in
  // proportion to its mass.
  if (!b.compound || b.compound->getNumChildShapes() == 0) return btVector3(0.1f, 0.1f, 0.1f) * mass;
  // Mass shared out by bounding volume; offsets add the parallel-axis term.
  const int n = b.compound->getNumChildShapes();
  std::vector<float> volume(n);
  float total = 0;
  for (int i = 0; i < n; ++i) {
    btVector3 lo, hi;
    b.compound->getChildShape(i)->getAabb(btTransform::getIdentity(), lo, hi);
    const btVector3 e = hi - lo;
    // The floor keeps total above zero. Volumes 1 and 3 split a mass of 8 into 2 and 6.
    volume[i] = std::max(1e-9f, e.x() * e.y() * e.z());
    total += volume[i];
  }
  for (int i = 0; i < n; ++i) {
    const float m = mass * volume[i] / total;
    btVector3 local(0, 0, 0);
    b.compound->getChildShape(i)->calculateLocalInertia(m, local);
    const btVector3 d = b.compound->getChildTransform(i).getOrigin();
    const float d2 = d.length2();
    // With m = 2 and d = (0, 3, 4), d2 is 25 and the offset adds 2 * (25, 16, 9) = (50, 32, 18).
    inertia += local + m * btVector3(d2 - d.x() * d.x(), d2 - d.y() * d.y(), d2 - d.z() * d.z());
  }
  return inertia;
}

// Mass, mode, gravity and drag from the component onto the Bullet body.
void PhysicsWorld::Impl::ApplySettings(PhysBodyEntry& b) {
  Rigidbody& rb = *b.rb;
  btRigidBody& body = *b.body;
  // Bad values, NaN included, are corrected in the component itself, so the same error is not
  // logged again at the next call.
  if (!(rb.mass_ > 0)) {
    Log::Error("rigid body on '{}': mass {} is not positive; using 1", rb.gameObject().name(), rb.mass_);
    rb.mass_ = 1;
  }
  if (!(rb.drag_ >= 0)) {
    Log::Error("rigid body on '{}': drag {} is negative; using 0", rb.gameObject().name(), rb.drag_);
    rb.drag_ = 0;
  }
  if (!(rb.angularDrag_ >= 0)) {
    Log::Error("rigid body on '{}': angular drag {} is negative; using 0", rb.gameObject().name(), rb.angularDrag_);
    rb.angularDrag_ = 0;
  }
  b.kinematic = rb.isKinematic_;
  // setMassProps marks a massless body static, so the flags come after it.
  int flags =
      body.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
  // Zero mass keeps forces and contacts from moving the body, and DISABLE_DEACTIVATION keeps it
  // from falling asleep.
  if (b.kinematic) {
    body.setMassProps(0, btVector3(0, 0, 0));
    body.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
    body.forceActivationState(DISABLE_DEACTIVATION);
  } else {
    body.setMassProps(rb.mass_, InertiaOf(b, rb.mass_));
    body.setCollisionFlags(flags);
    // The forced call matters on the way back from kinematic, as setActivationState would not
    // leave DISABLE_DEACTIVATION.
    body.forceActivationState(ACTIVE_TAG);
    body.activate(true);
  }
  body.updateInertiaTensor();
  // setGravity turns the acceleration into a force using the current mass, so it follows
  // setMassProps. The flag makes the world skip this body when it hands out gravity.
  if (rb.useGravity_) {
    body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    body.setGravity(PhysToBt(gravity));
  } else {
    body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    body.setGravity(btVector3(0, 0, 0));
  }
  const float dt = fixedDelta();
  // Dividing keeps the factor above 0 however strong the drag: drag 50 at a step of 0.02 gives
  // 0.5, where 1 - drag * dt would already be 0. Both factors hold for the step length at this
  // call.
  b.linearKeep = 1.0f / (1.0f + rb.drag_ * dt);
  b.angularKeep = 1.0f / (1.0f + rb.angularDrag_ * dt);
}

void PhysicsWorld::Impl::AddBodyToWorld(PhysBodyEntry& b) {
  dynamics.addRigidBody(b.body.get(), btBroadphaseProxy::AllFilter, btBroadphaseProxy::AllFilter);
  // addRigidBody hands world gravity to every body that takes it.
  if (!b.rb->useGravity_) b.body->setGravity(btVector3(0, 0, 0));
}

void PhysicsWorld::Impl::RebuildBodyShape(PhysBodyEntry& b) {
  b.shapeDirty = false;
  dynamics.removeRigidBody(b.body.get());
  // Holds the previous compound until the end of the function, so the body does not point at a
  // freed shape before setCollisionShape.
  std::unique_ptr<btCompoundShape> old = std::move(b.compound);
  btCollisionShape* shape = &emptyShape;
  b.direct = false;
  const Transform& bodyTransform = b.rb->transform();
  // A single solid on the body's own object with no offset is already in the body's frame, so its
  // shape is used without a compound.
  if (b.solids.size() == 1 && &b.solids[0]->collider->transform() == &bodyTransform && b.solids[0]->center == Vec3(0)) {
    b.direct = true;
    b.solids[0]->child = 0;
    shape = b.solids[0]->shape.get();
  } else if (!b.solids.empty()) {
    b.compound = std::make_unique<btCompoundShape>(b.solids.size() > 8);
    for (size_t i = 0; i < b.solids.size(); ++i) {
      PhysColliderEntry& c = *b.solids[i];
      c.child = static_cast<int>(i);
      // Here lastPos and lastRot are relative to the body; for a collider with an object of its
      // own, Attach stores the world pose in them.
      PhysPoseIn(c.collider->transform(), bodyTransform, c.center, c.lastPos, c.lastRot);
      b.compound->addChildShape(PhysPose(c.lastPos, c.lastRot), c.shape.get());
    }
    shape = b.compound.get();
  }
  b.body->setCollisionShape(shape);
  // Has to follow the new shape, from which InertiaOf works, and come before the body returns to
  // the world, where the pair filter reads its mode.
  ApplySettings(b);
  AddBodyToWorld(b);
}

void PhysicsWorld::Impl::BuildShape(PhysColliderEntry& c) {
  // A body's compound may still point at the old shape, so it is parked instead of freed.
  if (c.shape) shapeGraveyard.push_back(std::move(c.shape));
  ColliderShape desc;
  c.scale = c.collider->transform().lossyScale();
  // On failure shape stays null, and Attach then gives Bullet nothing for this collider.
  if (!c.collider->Describe(desc)) return;
  c.center = desc.center;
  c.shape = PhysBuildShape(desc, c.scale);
}

btTransform PhysicsWorld::Impl::StandalonePose(const PhysColliderEntry& c) const {
  const Transform& t = c.collider->transform();
  return PhysPose(t.TransformPoint(c.center), t.rotation());
}

// Without a body the collider becomes a static object. A solid with a body joins its solids and
// waits for RebuildBodyShape. A trigger with a body gets a kinematic object of its own, listed in
// followers, and so stays out of the body's shape and inertia.
void PhysicsWorld::Impl::Attach(PhysColliderEntry& c, PhysBodyEntry* body) {
  c.placed = true;
  c.body = body;
  c.trigger = c.collider->isTrigger_;
  PhysRecordChain(c.collider->transform(), c.chain);
  if (!c.shape) return;
  if (body && !c.trigger) {
    body->solids.push_back(&c);
    body->shapeDirty = true;
    return;
  }
  c.object = std::make_unique<btCollisionObject>();
  c.object->setCollisionShape(c.shape.get());
  int flags = body ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
  if (c.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  c.object->setCollisionFlags(flags);
  if (body) c.object->forceActivationState(DISABLE_DEACTIVATION);
  c.object->setUserIndex(kPhysColliderNode);
  c.object->setUserPointer(&c);
  c.object->setWorldTransform(StandalonePose(c));
  c.lastPos = c.collider->transform().position();
  c.lastRot = c.collider->transform().rotation();
  dynamics.addCollisionObject(c.object.get(), btBroadphaseProxy::AllFilter, btBroadphaseProxy::AllFilter);
  if (body) body->followers.push_back(&c);
}

void PhysicsWorld::Impl::Detach(PhysColliderEntry& c) {
  // The world keeps a raw pointer, so the object has to leave it before it is freed.
  if (c.object) {
    dynamics.removeCollisionObject(c.object.get());
    c.object.reset();
  }
  if (PhysBodyEntry* b = c.body) {
    auto drop = [&](std::vector<PhysColliderEntry*>& v) {
      auto it = std::find(v.begin(), v.end(), &c);
      if (it == v.end()) return false;
      v.erase(it);
      return true;
    };
    if (drop(b->solids)) b->shapeDirty = true;
    drop(b->followers);
  }
  c.body = nullptr;
  c.child = -1;
  c.placed = false;
  structureDirty = true;
}

// The nearest registered object wins, starting with the collider's own; null means the collider is
// static.
PhysBodyEntry* PhysicsWorld::Impl::BodyFor(const Collider& c) const {
  for (const Transform* t = &c.transform(); t; t = t->parent()) {
    auto it = bodyByObject.find(&t->gameObject());
    if (it != bodyByObject.end()) return it->second;
  }
  return nullptr;
}

// A collider that already has a slot is ignored. serial_ is given once and survives Remove, so
// pair keys and query order stay the same after a disable and enable. Placement on a body is left
// to the next sync through structureDirty.
void PhysicsWorld::Add(Collider& collider) {
  Impl& m = *impl_;
  if (collider.slot_ >= 0) return;
  if (collider.serial_ == 0) collider.serial_ = m.nextSerial++;
  auto entry = std::make_unique<PhysColliderEntry>();
  entry->collider = &collider;
  entry->serial = collider.serial_;
  m.BuildShape(*entry);
  collider.physics_ = this;
  collider.slot_ = static_cast<int>(m.colliders.size());
  m.colliders.push_back(std::move(entry));
  m.structureDirty = true;
}

// EndPairsOf comes first, while the entry can still supply the pairs. DeliverQueued comes last,
// when the collider is fully out, because callbacks may add or remove colliders themselves.
void PhysicsWorld::Remove(Collider& collider) {
  Impl& m = *impl_;
  if (collider.physics_ != this || collider.slot_ < 0) return;
  const int slot = collider.slot_;
  PhysColliderEntry& c = *m.colliders[slot];
  m.EndPairsOf(c);
  m.Detach(c);
  // A body may still hold the shape until it is rebuilt at the next sync.
  if (c.shape) m.shapeGraveyard.push_back(std::move(c.shape));
  // The last entry fills the gap: removing slot 1 of 4 moves slot 3 to slot 1, and its collider
  // has to learn the new slot.
  if (slot != static_cast<int>(m.colliders.size()) - 1) {
    std::swap(m.colliders[slot], m.colliders.back());
    m.colliders[slot]->collider->slot_ = slot;
  }
  m.colliders.pop_back();
  collider.physics_ = nullptr;
  collider.slot_ = -1;
  m.DeliverQueued();
}

// Serial and entry stay the same, so a plain change of shape does not by itself end the pairs in
// touching.
void PhysicsWorld::Rebuild(Collider& collider) {
  Impl& m = *impl_;
  if (collider.physics_ != this || collider.slot_ < 0) return;
  PhysColliderEntry& c = *m.colliders[collider.slot_];
  // A trigger turned solid (or back) ends its pairs; new ones start next step.
  if (c.placed && c.trigger != collider.isTrigger_) m.EndPairsOf(c);
  m.Detach(c);
  m.BuildShape(c);
  m.DeliverQueued();
}

void PhysicsWorld::Add(Rigidbody& rb) {
  Impl& m = *impl_;
  if (rb.slot_ >= 0) return;
  GameObject& obj = rb.gameObject();
  if (m.bodyByObject.count(&obj)) {
    Log::Error("object '{}': it has a rigid body already; the second one is ignored", obj.name());
    return;
  }
  auto entry = std::make_unique<PhysBodyEntry>();
  entry->rb = &rb;
  btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, &m.emptyShape, btVector3(0.1f, 0.1f, 0.1f));
  entry->body = std::make_unique<btRigidBody>(info);
  // Bullet's own thresholds would put slow, unsupported bodies (a high-drag fall) to sleep in mid-air.
  entry->body->setSleepingThresholds(kPhysSleepSpeed, kPhysSleepSpin);
  entry->body->setUserIndex(kPhysBodyNode);
  // The entry lives on the heap, so this pointer holds when bodies grows or swaps its slots.
  entry->body->setUserPointer(entry.get());
  entry->lastPos = rb.transform().position();
  entry->lastRot = rb.transform().rotation();
  const btTransform pose = PhysPose(entry->lastPos, entry->lastRot);
  entry->body->setWorldTransform(pose);
  entry->body->setInterpolationWorldTransform(pose);
  PhysRecordChain(rb.transform(), entry->chain);
  m.ApplySettings(*entry);
  // Remove stores the velocities in the component, so a disabled body resumes its motion here. The
  // component keeps degrees per second, Bullet radians.
  if (!entry->kinematic) {
    entry->body->setLinearVelocity(PhysToBt(rb.velocity_));
    entry->body->setAngularVelocity(PhysToBt(glm::radians(rb.angularVelocity_)));
  }
  m.AddBodyToWorld(*entry);
  m.bodyByObject[&obj] = entry.get();
  rb.physics_ = this;
  rb.slot_ = static_cast<int>(m.bodies.size());
  m.bodies.push_back(std::move(entry));
  m.structureDirty = true;
}

void PhysicsWorld::Remove(Rigidbody& rb) {
  Impl& m = *impl_;
  if (rb.physics_ != this || rb.slot_ < 0) return;
  const int slot = rb.slot_;
  PhysBodyEntry& b = *m.bodies[slot];
  rb.velocity_ = PhysFromBt(b.body->getLinearVelocity());
  rb.angularVelocity_ = glm::degrees(PhysFromBt(b.body->getAngularVelocity()));
  // A constraint refers to both its bodies, so it has to leave the world before one of them is
  // freed. It is dropped from the list, not deleted here.
  for (auto it = m.joints.begin(); it != m.joints.end();) {
    btTypedConstraint* j = *it;
    if (&j->getRigidBodyA() == b.body.get() || &j->getRigidBodyB() == b.body.get()) {
      m.dynamics.removeConstraint(j);
      it = m.joints.erase(it);
    } else {
      ++it;
    }
  }
  m.dynamics.removeRigidBody(b.body.get());
  // Its colliders become static or join another body at the next sync.
  for (PhysColliderEntry* c : std::vector<PhysColliderEntry*>(b.solids)) m.Detach(*c);
  // Both loops walk a copy, because Detach erases from the vector itself.
  for (PhysColliderEntry* c : std::vector<PhysColliderEntry*>(b.followers)) m.Detach(*c);
  m.bodyByObject.erase(&rb.gameObject());
  m.writeOrder.erase(std::remove(m.writeOrder.begin(), m.writeOrder.end(), &b), m.writeOrder.end());
  if (slot != static_cast<int>(m.bodies.size()) - 1) {
    std::swap(m.bodies[slot], m.bodies.back());
    m.bodies[slot]->rb->slot_ = slot;
  }
  m.bodies.pop_back();
  rb.physics_ = nullptr;
  rb.slot_ = -1;
  m.structureDirty = true;
}

// The body is taken out and added again so that Bullet files it under its current mode and the
// pair filter judges its pairs afresh. Without a mode change, pose and velocity are kept.
void PhysicsWorld::SettingsChanged(Rigidbody& rb) {
  Impl& m = *impl_;
  if (rb.physics_ != this || rb.slot_ < 0) return;
  PhysBodyEntry& b = *m.bodies[rb.slot_];
  const bool modeChange = b.kinematic != rb.isKinematic_;
  m.dynamics.removeRigidBody(b.body.get());
  if (modeChange) {
    // Either way the body starts its new life at rest, where its transform is.
    const Transform& t = rb.transform();
    b.lastPos = t.position();
    b.lastRot = t.rotation();
    const btTransform pose = PhysPose(b.lastPos, b.lastRot);
    b.body->setWorldTransform(pose);
    b.body->setInterpolationWorldTransform(pose);
    b.body->setLinearVelocity(btVector3(0, 0, 0));
    b.body->setAngularVelocity(btVector3(0, 0, 0));
    b.body->clearForces();
  }
  m.ApplySettings(b);
  m.AddBodyToWorld(b);
}

}  // namespace th
