// Stepping: syncing transforms in, fixed steps, writing bodies back; joints and the per-world registry.
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "engine/core/TransformEdits.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsState.h"
#include "platform/Collider.h"
#include "platform/GameObject.h"
#include "platform/Rigidbody.h"

namespace th {

namespace {

// Scale read back from a rotated matrix carries rounding noise; only real changes count.
bool PhysScaleChanged(const Vec3& now, const Vec3& built) {
  // The tolerance is set per axis: relative for scales above 1, absolute below. A shape built at
  // scale 50 tolerates a drift of 0.005, while one built at 0.1 still tolerates 0.0001.
  const Vec3 d = PhysAbs(now - built);
  const Vec3 limit = 1e-4f * glm::max(Vec3(1), PhysAbs(built));
  return d.x > limit.x || d.y > limit.y || d.z > limit.z;
}

// Compares the live ancestors with the recorded list, nearest parent first, so a re-parenting
// anywhere above the object shows up. The final size check catches a chain that got shorter: with
// [A, B] recorded and A now a root, the loop ends at 1, not 2.
bool PhysChainChanged(const Transform& t, const std::vector<const Transform*>& chain) {
  size_t i = 0;
  for (const Transform* p = t.parent(); p; p = p->parent(), ++i)
    if (i >= chain.size() || chain[i] != p) return true;
  return i != chain.size();
}

// Holds plain pointers and owns nothing; PhysKeeper takes an entry out before its simulation is
// destroyed.
std::unordered_map<const World*, PhysicsWorld*>& PhysRegistry() {
  static std::unordered_map<const World*, PhysicsWorld*> registry;
  return registry;
}

// Owned by the world's physics stage hook, so the simulation goes when the world does.
struct PhysKeeper {
  std::unique_ptr<PhysicsWorld> physics;
  // Members are destroyed after this body runs, so physics still exists here and can name the
  // world whose entry has to go.
  ~PhysKeeper() {
    if (physics) PhysRegistry().erase(&physics->world());
  }
};

}  // namespace

void PhysRecordChain(const Transform& t, std::vector<const Transform*>& chain) {
  chain.clear();
  for (const Transform* p = t.parent(); p; p = p->parent()) chain.push_back(p);
}

PhysicsWorld::Impl::Impl(World& w) : world(w) {
  dynamics.getPairCache()->setOverlapFilterCallback(&filter);
  // Static colliders are refreshed by hand when their object moves.
  dynamics.setForceUpdateAllAabbs(false);
  dynamics.setGravity(PhysToBt(gravity));
}

btDefaultCollisionConstructionInfo PhysicsWorld::Impl::PoolSizes() {
  btDefaultCollisionConstructionInfo info;
  info.m_defaultMaxPersistentManifoldPoolSize = kPhysPooledManifolds;
  info.m_defaultMaxCollisionAlgorithmPoolSize = kPhysPooledAlgorithms;
  return info;
}

// Colliders are settled first, moving to the body BodyFor now names, and body shapes are rebuilt
// afterwards, so one rebuild per body covers every collider that came or went. Recording the
// chains here is what lets Sync notice the next re-parenting.
void PhysicsWorld::Impl::ResolveStructure() {
  structureDirty = false;
  for (auto& owned : colliders) {
    PhysColliderEntry& c = *owned;
    PhysBodyEntry* want = BodyFor(*c.collider);
    if (!c.placed || want != c.body) {
      Detach(c);
      Attach(c, want);
    } else {
      PhysRecordChain(c.collider->transform(), c.chain);
    }
  }
  writeOrder.clear();
  for (auto& owned : bodies) {
    PhysBodyEntry& b = *owned;
    PhysRecordChain(b.rb->transform(), b.chain);
    if (b.shapeDirty) RebuildBodyShape(b);
    writeOrder.push_back(&b);
  }
  // Chain length is the depth in the hierarchy, so a root body (0) sorts before one two levels
  // down (2). Bodies of equal depth keep their order in the bodies list.
  std::stable_sort(writeOrder.begin(), writeOrder.end(),
                   [](const PhysBodyEntry* x, const PhysBodyEntry* y) { return x->chain.size() < y->chain.size(); });
  // Retired shapes are freed after the rebuilds above, because until then a body's shape may still
  // point at them.
  shapeGraveyard.clear();
  // Cleared again so that a flag raised by the work above does not cause a second pass over a
  // structure that is already resolved.
  structureDirty = false;
}

void PhysicsWorld::Impl::PollPoses() {
  for (auto& owned : bodies) {
    PhysBodyEntry& b = *owned;
    const Transform& t = b.rb->transform();
    const Vec3 p = t.position();
    const Quat q = t.rotation();
    // Exact comparison works because lastPos and lastRot were themselves read from the transform,
    // both here and in WriteBack. A body moved only by the simulation therefore matches and is not
    // teleported.
    if (p != b.lastPos || q != b.lastRot) {
      const btTransform pose = PhysPose(p, q);
      b.body->setWorldTransform(pose);
      // A kinematic body keeps its previous pose there, so Bullet derives its velocity.
      if (!b.kinematic) {
        b.body->setInterpolationWorldTransform(pose);
        b.body->activate(true);
      }
      dynamics.updateSingleAabb(b.body.get());
      b.lastPos = p;
      b.lastRot = q;
    }
    if (!b.compound) continue;
    bool moved = false;
    for (PhysColliderEntry* c : b.solids) {
      // A collider on the body's own object shares its transform, so moving that object does not
      // change its pose within the body.
      if (&c->collider->transform() == &t) continue;
      Vec3 cp;
      Quat cq;
      PhysPoseIn(c->collider->transform(), t, c->center, cp, cq);
      if (cp == c->lastPos && cq == c->lastRot) continue;
      c->lastPos = cp;
      c->lastRot = cq;
      // Passing false postpones the compound's bounds; they are recomputed once below after the
      // last child has moved. The broadphase box is refreshed after that because it derives from
      // those bounds.
      b.compound->updateChildTransform(c->child, PhysPose(cp, cq), false);
      moved = true;
    }
    if (moved) {
      b.compound->recalculateLocalAabb();
      b.body->activate(true);
      dynamics.updateSingleAabb(b.body.get());
    }
  }
  for (auto& owned : colliders) {
    PhysColliderEntry& c = *owned;
    const Transform& t = c.collider->transform();
    if (c.shape && PhysScaleChanged(t.lossyScale(), c.scale)) {
      // A new size: build the shape again and place it anew.
      Detach(c);
      BuildShape(c);
      continue;
    }
    // Solids that are part of a body have no object of their own and were handled through the
    // compound above. Static solids and triggers continue here.
    if (!c.object) continue;
    const Vec3 p = t.position();
    const Quat q = t.rotation();
    if (p == c.lastPos && q == c.lastRot) continue;
    c.lastPos = p;
    c.lastRot = q;
    c.object->setWorldTransform(StandalonePose(c));
    dynamics.updateSingleAabb(c.object.get());
  }
}

void PhysicsWorld::Impl::Sync() {
  // syncedEdits starts at the largest 64-bit value, so the first Sync counts as moved. While the
  // edit counter stands still, both the chain checks and the pose polling are skipped.
  const bool moved = detail::g_transformEdits != syncedEdits;
  if (moved && !structureDirty) {
    for (auto& c : colliders)
      if (c->placed && PhysChainChanged(c->collider->transform(), c->chain)) {
        structureDirty = true;
        break;
      }
    if (!structureDirty)
      for (auto& b : bodies)
        if (PhysChainChanged(b->rb->transform(), b->chain)) {
          structureDirty = true;
          break;
        }
  }
  // Structure is resolved before polling so that poses are compared against the bodies the
  // colliders now belong to. Polling may detach a rescaled collider, hence the second check of the
  // flag.
  if (structureDirty) ResolveStructure();
  if (moved) {
    PollPoses();
    if (structureDirty) ResolveStructure();
  }
  syncedEdits = detail::g_transformEdits;
}

// Goes through writeOrder because placing a parent's transform carries its children along; a child
// body written later then gets its own simulated pose back.
void PhysicsWorld::Impl::WriteBack() {
  for (PhysBodyEntry* b : writeOrder) {
    if (b->kinematic || !b->body->isActive()) continue;
    const btTransform& w = b->body->getWorldTransform();
    Transform& t = b->rb->transform();
    t.SetPositionAndRotation(PhysFromBt(w.getOrigin()), PhysFromBt(w.getRotation()));
    // Read back from the transform instead of copied from Bullet, so rounding in the conversion to
    // local space does not look like an outside move in the next PollPoses.
    b->lastPos = t.position();
    b->lastRot = t.rotation();
  }
}

// Dividing by 1 + drag * dt keeps the factor between 0 and 1 for non-negative drag, so drag slows
// a body without reversing it. With drag 2 and a step of 0.02 the factor is 1 / 1.04, about 0.96.
void PhysicsWorld::Impl::RefreshDrag() {
  dragDt = fixedDelta();
  for (auto& b : bodies) {
    b->linearKeep = 1.0f / (1.0f + b->rb->drag_ * dragDt);
    b->angularKeep = 1.0f / (1.0f + b->rb->angularDrag_ * dragDt);
  }
}

// ---- PhysicsWorld ----

PhysicsWorld& PhysicsWorld::Of(World& world) {
  if (PhysicsWorld* existing = Find(world)) return *existing;
  auto keeper = std::make_shared<PhysKeeper>();
  keeper->physics = std::make_unique<PhysicsWorld>(world);
  PhysicsWorld* physics = keeper->physics.get();
  PhysRegistry()[&world] = physics;
  // The hook's copy of the shared keeper is what keeps the simulation alive after this function
  // returns; dropping the hook destroys it and clears the registry entry.
  world.AddStageHook(FrameStage::Physics, [keeper](float delta) { keeper->physics->Advance(delta); });
  return *physics;
}

PhysicsWorld* PhysicsWorld::Find(const World& world) {
  auto it = PhysRegistry().find(&world);
  return it == PhysRegistry().end() ? nullptr : it->second;
}

PhysicsWorld::PhysicsWorld(World& world) : impl_(std::make_unique<Impl>(world)) {
  impl_->dragDt = impl_->fixedDelta();
}

// Joints leave Bullet before the bodies they refer to, and objects leave before their owners free
// them. The joints themselves are not deleted, since callers own them. Clearing physics_ lets
// components that outlive the simulation skip their calls into it.
PhysicsWorld::~PhysicsWorld() {
  Impl& m = *impl_;
  for (btTypedConstraint* j : m.joints) m.dynamics.removeConstraint(j);
  for (auto& c : m.colliders) {
    if (c->object) m.dynamics.removeCollisionObject(c->object.get());
    c->collider->physics_ = nullptr;
    c->collider->slot_ = -1;
  }
  for (auto& b : m.bodies) {
    m.dynamics.removeRigidBody(b->body.get());
    b->rb->physics_ = nullptr;
    b->rb->slot_ = -1;
  }
  m.colliders.clear();
  m.bodies.clear();
}

World& PhysicsWorld::world() const {
  return impl_->world;
}

void PhysicsWorld::Advance(float delta) {
  Impl& m = *impl_;
  const float dt = m.fixedDelta();
  // Written as negated comparisons so that NaN is rejected along with zero and negative values.
  if (!(dt > 0) || !(delta > 0)) return;
  m.accumulator += delta;
  int steps = 0;
  // The small tolerance lets a sum that rounding left just short of dt still count as a full step.
  // That can push the accumulator slightly below zero, which the last line resets. With dt 0.25
  // and delta 1.125, three steps run, 0.375 remains and fmod keeps 0.125.
  while (m.accumulator + 1e-6 >= dt && steps < kMaxStepsPerFrame) {
    Step();
    m.accumulator -= dt;
    ++steps;
  }
  // A frame too long to catch up with: the rest is dropped, not carried.
  if (m.accumulator >= dt) m.accumulator = std::fmod(m.accumulator, static_cast<double>(dt));
  if (m.accumulator < 0) m.accumulator = 0;
}

void PhysicsWorld::Step() {
  Impl& m = *impl_;
  const float dt = m.fixedDelta();
  if (dt != m.dragDt) m.RefreshDrag();
  m.Sync();
  // Zero substeps makes Bullet advance once by exactly dt, without its own accumulator or
  // interpolation; Advance does the time keeping.
  m.dynamics.stepSimulation(dt, 0, dt);
  ++m.steps;
  m.WriteBack();
  m.CollectEvents();
  // Callbacks come last, after WriteBack, so the code they run sees transforms that match the
  // finished step.
  m.DeliverQueued();
}

long PhysicsWorld::stepCount() const {
  return impl_->steps;
}

Vec3 PhysicsWorld::gravity() const {
  return impl_->gravity;
}

void PhysicsWorld::setGravity(const Vec3& gravity) {
  Impl& m = *impl_;
  m.gravity = gravity;
  m.dynamics.setGravity(PhysToBt(gravity));
  // Bullet only tells awake bodies; sleeping ones must not wake to the old pull.
  for (auto& b : m.bodies)
    if (b->rb->useGravity_) {
      b->body->setGravity(PhysToBt(gravity));
      b->body->activate(true);
    }
}

void PhysicsWorld::Sync() {
  impl_->Sync();
}

btDiscreteDynamicsWorld& PhysicsWorld::dynamicsWorld() {
  return impl_->dynamics;
}

btRigidBody* PhysicsWorld::BodyOf(const Rigidbody& body) {
  // slot_ indexes this world's bodies list, so a component that joined another world, or none,
  // must be turned away before the lookup.
  if (body.physics_ != this || body.slot_ < 0) return nullptr;
  return impl_->bodies[body.slot_]->body.get();
}

void PhysicsWorld::AddConstraint(btTypedConstraint& joint, bool disableCollisionsBetweenBodies) {
  Impl& m = *impl_;
  // A repeated add is ignored; otherwise Bullet would hold the joint twice and one
  // RemoveConstraint would leave a copy behind.
  if (HasConstraint(joint)) return;
  m.dynamics.addConstraint(&joint, disableCollisionsBetweenBodies);
  m.joints.push_back(&joint);
}

void PhysicsWorld::RemoveConstraint(btTypedConstraint& joint) {
  Impl& m = *impl_;
  auto it = std::find(m.joints.begin(), m.joints.end(), &joint);
  // A joint that is not listed is ignored, so an owner can call this even after the joint has
  // already been taken out.
  if (it == m.joints.end()) return;
  m.dynamics.removeConstraint(&joint);
  m.joints.erase(it);
}

bool PhysicsWorld::HasConstraint(const btTypedConstraint& joint) const {
  return std::find(impl_->joints.begin(), impl_->joints.end(), &joint) != impl_->joints.end();
}

}  // namespace th
