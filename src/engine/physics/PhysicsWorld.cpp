#include "engine/physics/PhysicsWorld.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "engine/physics/ColliderShape.h"
#include "engine/core/TransformEdits.h"
#include "engine/core/World.h"
#include "platform/Collider.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Physics.h"
#include "platform/Rigidbody.h"

namespace th {

namespace {

// What a Bullet object's user index says its user pointer is.
constexpr int kPhysBodyNode = 1;
constexpr int kPhysColliderNode = 2;
// A new contact needs the shapes to touch; an existing one lasts while Bullet
// keeps a point for the pair (up to its 2 cm breaking threshold), so resting
// bodies do not flicker in and out.
constexpr float kPhysTouchSlop = 1e-3f;
// A body below both for two seconds falls asleep (m/s, rad/s).
constexpr float kPhysSleepSpeed = 0.05f;
constexpr float kPhysSleepSpin = 0.05f;
// Rays asked to go on for ever stop here.
constexpr float kPhysFarthestRay = 1e4f;
// Contact and algorithm pools sized for a level's few moving bodies; the
// dispatcher allocates past them when a scene needs more. Bullet's own 4096
// each cost 4 MB before the first contact.
constexpr int kPhysPooledManifolds = 256;
constexpr int kPhysPooledAlgorithms = 256;

btVector3 PhysToBt(const Vec3& v) { return {v.x, v.y, v.z}; }
Vec3 PhysFromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
btQuaternion PhysToBt(const Quat& q) { return {q.x, q.y, q.z, q.w}; }
Quat PhysFromBt(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }
btTransform PhysPose(const Vec3& p, const Quat& q) { return btTransform(PhysToBt(q), PhysToBt(p)); }

Vec3 PhysAbs(const Vec3& v) { return {std::abs(v.x), std::abs(v.y), std::abs(v.z)}; }

// Scale read back from a rotated matrix carries rounding noise; only real changes count.
bool PhysScaleChanged(const Vec3& now, const Vec3& built) {
  const Vec3 d = PhysAbs(now - built);
  const Vec3 limit = 1e-4f * glm::max(Vec3(1), PhysAbs(built));
  return d.x > limit.x || d.y > limit.y || d.z > limit.z;
}

}  // namespace

// Types the simulation state holds; the helpers around them stay file-local.
namespace physics_detail {

struct PhysBodyEntry;

struct PhysColliderEntry {
  Collider* collider = nullptr;
  uint32_t serial = 0;
  std::unique_ptr<btCollisionShape> shape;  // null when there is nothing to simulate
  Vec3 center{0, 0, 0};                     // local offset of the shape
  Vec3 scale{1, 1, 1};                      // the object's scale the shape was built for
  bool trigger = false;                     // as placed
  bool placed = false;
  PhysBodyEntry* body = nullptr;            // the body it moves with, if any
  std::unique_ptr<btCollisionObject> object;  // static solids and every trigger
  int child = -1;                             // index in the body's shape, for a body's solid
  std::vector<const Transform*> chain;        // ancestors when last placed
  // Last synced pose: the object's world pose (own object) or the pose in the body (child).
  Vec3 lastPos{0, 0, 0};
  Quat lastRot{1, 0, 0, 0};
};

struct PhysBodyEntry {
  Rigidbody* rb = nullptr;
  std::unique_ptr<btRigidBody> body;
  std::unique_ptr<btCompoundShape> compound;
  std::vector<PhysColliderEntry*> solids;     // the body's shape, in child order
  std::vector<PhysColliderEntry*> followers;  // its triggers, separate objects that follow it
  bool shapeDirty = true;
  bool direct = false;  // the body's shape is solids[0]'s own
  bool kinematic = false;
  std::vector<const Transform*> chain;
  Vec3 lastPos{0, 0, 0};
  Quat lastRot{1, 0, 0, 0};
  float linearKeep = 1, angularKeep = 1;  // drag factors per step
};

// Bullet world with the game's drag: scales velocities before the solver adds
// the step's gravity and forces.
class PhysDynamicsWorld : public btDiscreteDynamicsWorld {
 public:
  using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

 protected:
  void predictUnconstraintMotion(btScalar timeStep) override {
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
      btRigidBody* b = m_nonStaticRigidBodies[i];
      if (b->getUserIndex() != kPhysBodyNode || b->isStaticOrKinematicObject() || !b->isActive()) continue;
      const auto* entry = static_cast<const PhysBodyEntry*>(b->getUserPointer());
      if (entry->linearKeep != 1) b->setLinearVelocity(b->getLinearVelocity() * entry->linearKeep);
      if (entry->angularKeep != 1) b->setAngularVelocity(b->getAngularVelocity() * entry->angularKeep);
    }
    btDiscreteDynamicsWorld::predictUnconstraintMotion(timeStep);
  }
};

}  // namespace physics_detail
using physics_detail::PhysBodyEntry;
using physics_detail::PhysColliderEntry;
using physics_detail::PhysDynamicsWorld;

namespace {

struct PhysNodeInfo {
  bool valid = false;
  bool trigger = false;
  const PhysBodyEntry* body = nullptr;
};

PhysNodeInfo PhysInfoOf(const btCollisionObject* obj) {
  PhysNodeInfo info;
  if (obj->getUserIndex() == kPhysBodyNode) {
    const auto* b = static_cast<const PhysBodyEntry*>(obj->getUserPointer());
    info.valid = !b->solids.empty();
    info.body = b;
  } else if (obj->getUserIndex() == kPhysColliderNode) {
    const auto* c = static_cast<const PhysColliderEntry*>(obj->getUserPointer());
    info.valid = true;
    info.trigger = c->trigger;
    info.body = c->body;
  }
  return info;
}

}  // namespace

namespace physics_detail {

// Which pairs are worth a narrow-phase test: triggers need a body on one side,
// solid contacts a dynamic body on one side; parts of one body never meet.
struct PhysPairFilter : btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    const PhysNodeInfo a = PhysInfoOf(static_cast<const btCollisionObject*>(p0->m_clientObject));
    const PhysNodeInfo b = PhysInfoOf(static_cast<const btCollisionObject*>(p1->m_clientObject));
    if (!a.valid || !b.valid) return false;
    if (a.body && a.body == b.body) return false;
    if (a.trigger || b.trigger) return a.body || b.body;
    return (a.body && !a.body->kinematic) || (b.body && !b.body->kinematic);
  }
};

}  // namespace physics_detail
using physics_detail::PhysPairFilter;

namespace {

// The collider a Bullet object and a shape index stand for.
PhysColliderEntry* PhysColliderAt(const btCollisionObject* obj, int index) {
  if (obj->getUserIndex() == kPhysColliderNode) return static_cast<PhysColliderEntry*>(obj->getUserPointer());
  if (obj->getUserIndex() != kPhysBodyNode) return nullptr;
  const auto* b = static_cast<const PhysBodyEntry*>(obj->getUserPointer());
  if (b->direct) return b->solids.empty() ? nullptr : b->solids[0];
  if (index >= 0 && index < static_cast<int>(b->solids.size())) return b->solids[index];
  return nullptr;
}

bool PhysOnLayers(const PhysColliderEntry& c, int layerMask) {
  return (static_cast<uint32_t>(layerMask) >> c.collider->gameObject().layer()) & 1u;
}

bool PhysQueryable(const btCollisionObject* obj, int layerMask) {
  if (obj->getUserIndex() == kPhysColliderNode)
    return PhysOnLayers(*static_cast<const PhysColliderEntry*>(obj->getUserPointer()), layerMask);
  if (obj->getUserIndex() == kPhysBodyNode) return !static_cast<const PhysBodyEntry*>(obj->getUserPointer())->solids.empty();
  return false;
}

struct PhysRayCallback : btCollisionWorld::ClosestRayResultCallback {
  PhysRayCallback(const btVector3& from, const btVector3& to, int mask)
      : ClosestRayResultCallback(from, to), layerMask(mask) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return PhysQueryable(static_cast<const btCollisionObject*>(proxy->m_clientObject), layerMask);
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    const int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    PhysColliderEntry* c = PhysColliderAt(r.m_collisionObject, index);
    if (!c || !PhysOnLayers(*c, layerMask) || r.m_hitFraction > m_closestHitFraction) return m_closestHitFraction;
    hit = c;
    return ClosestRayResultCallback::addSingleResult(r, normalInWorldSpace);
  }
  int layerMask;
  PhysColliderEntry* hit = nullptr;
};

struct PhysOverlapCallback : btCollisionWorld::ContactResultCallback {
  PhysOverlapCallback(const btCollisionObject* probeObject, int mask) : probe(probeObject), layerMask(mask) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return PhysQueryable(static_cast<const btCollisionObject*>(proxy->m_clientObject), layerMask);
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                           const btCollisionObjectWrapper* w1, int, int index1) override {
    if (cp.getDistance() > 0) return 0;
    const bool probeFirst = w0->getCollisionObject() == probe;
    const btCollisionObjectWrapper* other = probeFirst ? w1 : w0;
    int index = probeFirst ? index1 : index0;
    if (index < 0) index = other->m_index;
    PhysColliderEntry* c = PhysColliderAt(other->getCollisionObject(), index);
    if (c && PhysOnLayers(*c, layerMask)) found.push_back(c);
    return 0;
  }
  const btCollisionObject* probe;
  int layerMask;
  std::vector<PhysColliderEntry*> found;
};

std::unique_ptr<btCollisionShape> PhysBuildShape(const ColliderShape& d, const Vec3& rawScale) {
  const Vec3 s = PhysAbs(rawScale);
  constexpr float kMin = 1e-4f;
  switch (d.kind) {
    case ColliderShape::Kind::Sphere:
      return std::make_unique<btSphereShape>(std::max(kMin, d.radius * std::max({s.x, s.y, s.z})));
    case ColliderShape::Kind::Box: {
      const Vec3 half = glm::max(Vec3(kMin), 0.5f * PhysAbs(d.size) * s);
      auto box = std::make_unique<btBoxShape>(PhysToBt(half));
      // The margin sits inside the box; thin boxes need a thinner one.
      box->setMargin(std::min(0.04f, 0.25f * std::min({half.x, half.y, half.z})));
      return box;
    }
    case ColliderShape::Kind::Capsule: {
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

// Pose of a point `offset` (in `t`'s local space) in the frame of `ancestor`'s
// body: position and rotation without the ancestor's own scale.
void PhysPoseIn(const Transform& t, const Transform& ancestor, const Vec3& offset, Vec3& pos, Quat& rot) {
  Vec3 p = offset;
  Quat q(1, 0, 0, 0);
  for (const Transform* x = &t; x && x != &ancestor; x = x->parent()) {
    p = x->localPosition() + x->localRotation() * (x->localScale() * p);
    q = x->localRotation() * q;
  }
  pos = p * ancestor.lossyScale();
  rot = glm::normalize(q);
}

void PhysRecordChain(const Transform& t, std::vector<const Transform*>& chain) {
  chain.clear();
  for (const Transform* p = t.parent(); p; p = p->parent()) chain.push_back(p);
}

bool PhysChainChanged(const Transform& t, const std::vector<const Transform*>& chain) {
  size_t i = 0;
  for (const Transform* p = t.parent(); p; p = p->parent(), ++i)
    if (i >= chain.size() || chain[i] != p) return true;
  return i != chain.size();
}

}  // namespace

namespace physics_detail {

enum class PhysEventKind { TriggerEnter, TriggerExit, ContactEnter, ContactExit };

struct PhysEvent {
  PhysEventKind kind;
  Handle a, b;  // the two colliders
};

struct PhysPair {
  uint64_t key;  // lower serial, then higher
  PhysColliderEntry* a;
  PhysColliderEntry* b;
  bool trigger;
};

struct PhysSample {
  uint64_t key;
  PhysColliderEntry* a;
  PhysColliderEntry* b;
  float distance;
  Vec3 point;
};

}  // namespace physics_detail
using physics_detail::PhysEventKind;
using physics_detail::PhysEvent;
using physics_detail::PhysPair;
using physics_detail::PhysSample;

namespace {

std::unordered_map<const World*, PhysicsWorld*>& PhysRegistry() {
  static std::unordered_map<const World*, PhysicsWorld*> registry;
  return registry;
}

// Owned by the world's physics stage hook, so the simulation goes when the world does.
struct PhysKeeper {
  std::unique_ptr<PhysicsWorld> physics;
  ~PhysKeeper() {
    if (physics) PhysRegistry().erase(&physics->world());
  }
};

}  // namespace

struct PhysicsWorld::Impl {
  explicit Impl(World& w) : world(w) {
    dynamics.getPairCache()->setOverlapFilterCallback(&filter);
    // Static colliders are refreshed by hand when their object moves.
    dynamics.setForceUpdateAllAabbs(false);
    dynamics.setGravity(PhysToBt(gravity));
  }

  static btDefaultCollisionConstructionInfo PoolSizes() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = kPhysPooledManifolds;
    info.m_defaultMaxCollisionAlgorithmPoolSize = kPhysPooledAlgorithms;
    return info;
  }

  World& world;
  btDefaultCollisionConfiguration config{PoolSizes()};
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  PhysDynamicsWorld dynamics{&dispatcher, &broadphase, &solver, &config};
  PhysPairFilter filter;
  btEmptyShape emptyShape;

  std::vector<std::unique_ptr<PhysColliderEntry>> colliders;
  std::vector<std::unique_ptr<PhysBodyEntry>> bodies;
  std::vector<PhysBodyEntry*> writeOrder;  // parents before children
  std::unordered_map<const GameObject*, PhysBodyEntry*> bodyByObject;
  std::vector<std::unique_ptr<btCollisionShape>> shapeGraveyard;  // until bodies drop them
  std::vector<btTypedConstraint*> joints;

  std::vector<PhysPair> touching, nextTouching;
  std::vector<PhysSample> samples;
  std::vector<PhysEvent> queue;
  bool delivering = false;

  bool structureDirty = false;
  uint64_t syncedEdits = ~0ull;
  uint32_t nextSerial = 1;
  double accumulator = 0;
  long steps = 0;
  float dragDt = 0;  // the step the drag factors were made for
  Vec3 gravity{0, -9.81f, 0};

  float fixedDelta() const { return world.time().fixedDelta; }

  // ---- bodies ----

  btVector3 InertiaOf(const PhysBodyEntry& b, float mass) const {
    btVector3 inertia(0, 0, 0);
    if (b.direct) {
      b.solids[0]->shape->calculateLocalInertia(mass, inertia);
      return inertia;
    }
    if (!b.compound || b.compound->getNumChildShapes() == 0) return btVector3(0.1f, 0.1f, 0.1f) * mass;
    // Mass shared out by bounding volume; offsets add the parallel-axis term.
    const int n = b.compound->getNumChildShapes();
    std::vector<float> volume(n);
    float total = 0;
    for (int i = 0; i < n; ++i) {
      btVector3 lo, hi;
      b.compound->getChildShape(i)->getAabb(btTransform::getIdentity(), lo, hi);
      const btVector3 e = hi - lo;
      volume[i] = std::max(1e-9f, e.x() * e.y() * e.z());
      total += volume[i];
    }
    for (int i = 0; i < n; ++i) {
      const float m = mass * volume[i] / total;
      btVector3 local(0, 0, 0);
      b.compound->getChildShape(i)->calculateLocalInertia(m, local);
      const btVector3 d = b.compound->getChildTransform(i).getOrigin();
      const float d2 = d.length2();
      inertia += local + m * btVector3(d2 - d.x() * d.x(), d2 - d.y() * d.y(), d2 - d.z() * d.z());
    }
    return inertia;
  }

  // Mass, mode, gravity and drag from the component onto the Bullet body.
  void ApplySettings(PhysBodyEntry& b) {
    Rigidbody& rb = *b.rb;
    btRigidBody& body = *b.body;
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
    int flags = body.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
    if (b.kinematic) {
      body.setMassProps(0, btVector3(0, 0, 0));
      body.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
      body.forceActivationState(DISABLE_DEACTIVATION);
    } else {
      body.setMassProps(rb.mass_, InertiaOf(b, rb.mass_));
      body.setCollisionFlags(flags);
      body.forceActivationState(ACTIVE_TAG);
      body.activate(true);
    }
    body.updateInertiaTensor();
    if (rb.useGravity_) {
      body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
      body.setGravity(PhysToBt(gravity));
    } else {
      body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
      body.setGravity(btVector3(0, 0, 0));
    }
    const float dt = fixedDelta();
    b.linearKeep = 1.0f / (1.0f + rb.drag_ * dt);
    b.angularKeep = 1.0f / (1.0f + rb.angularDrag_ * dt);
  }

  void AddBodyToWorld(PhysBodyEntry& b) {
    dynamics.addRigidBody(b.body.get(), btBroadphaseProxy::AllFilter, btBroadphaseProxy::AllFilter);
    // addRigidBody hands world gravity to every body that takes it.
    if (!b.rb->useGravity_) b.body->setGravity(btVector3(0, 0, 0));
  }

  void RebuildBodyShape(PhysBodyEntry& b) {
    b.shapeDirty = false;
    dynamics.removeRigidBody(b.body.get());
    std::unique_ptr<btCompoundShape> old = std::move(b.compound);
    btCollisionShape* shape = &emptyShape;
    b.direct = false;
    const Transform& bodyTransform = b.rb->transform();
    if (b.solids.size() == 1 && &b.solids[0]->collider->transform() == &bodyTransform &&
        b.solids[0]->center == Vec3(0)) {
      b.direct = true;
      b.solids[0]->child = 0;
      shape = b.solids[0]->shape.get();
    } else if (!b.solids.empty()) {
      b.compound = std::make_unique<btCompoundShape>(b.solids.size() > 8);
      for (size_t i = 0; i < b.solids.size(); ++i) {
        PhysColliderEntry& c = *b.solids[i];
        c.child = static_cast<int>(i);
        PhysPoseIn(c.collider->transform(), bodyTransform, c.center, c.lastPos, c.lastRot);
        b.compound->addChildShape(PhysPose(c.lastPos, c.lastRot), c.shape.get());
      }
      shape = b.compound.get();
    }
    b.body->setCollisionShape(shape);
    ApplySettings(b);
    AddBodyToWorld(b);
  }

  // ---- colliders ----

  void BuildShape(PhysColliderEntry& c) {
    if (c.shape) shapeGraveyard.push_back(std::move(c.shape));
    ColliderShape desc;
    c.scale = c.collider->transform().lossyScale();
    if (!c.collider->Describe(desc)) return;
    c.center = desc.center;
    c.shape = PhysBuildShape(desc, c.scale);
  }

  btTransform StandalonePose(const PhysColliderEntry& c) const {
    const Transform& t = c.collider->transform();
    return PhysPose(t.TransformPoint(c.center), t.rotation());
  }

  void Attach(PhysColliderEntry& c, PhysBodyEntry* body) {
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

  void Detach(PhysColliderEntry& c) {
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

  PhysBodyEntry* BodyFor(const Collider& c) const {
    for (const Transform* t = &c.transform(); t; t = t->parent()) {
      auto it = bodyByObject.find(&t->gameObject());
      if (it != bodyByObject.end()) return it->second;
    }
    return nullptr;
  }

  // ---- syncing ----

  void ResolveStructure() {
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
    std::stable_sort(writeOrder.begin(), writeOrder.end(),
                     [](const PhysBodyEntry* x, const PhysBodyEntry* y) { return x->chain.size() < y->chain.size(); });
    shapeGraveyard.clear();
    structureDirty = false;
  }

  void PollPoses() {
    for (auto& owned : bodies) {
      PhysBodyEntry& b = *owned;
      const Transform& t = b.rb->transform();
      const Vec3 p = t.position();
      const Quat q = t.rotation();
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
        if (&c->collider->transform() == &t) continue;
        Vec3 cp;
        Quat cq;
        PhysPoseIn(c->collider->transform(), t, c->center, cp, cq);
        if (cp == c->lastPos && cq == c->lastRot) continue;
        c->lastPos = cp;
        c->lastRot = cq;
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

  void Sync() {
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
    if (structureDirty) ResolveStructure();
    if (moved) {
      PollPoses();
      if (structureDirty) ResolveStructure();
    }
    syncedEdits = detail::g_transformEdits;
  }

  void WriteBack() {
    for (PhysBodyEntry* b : writeOrder) {
      if (b->kinematic || !b->body->isActive()) continue;
      const btTransform& w = b->body->getWorldTransform();
      Transform& t = b->rb->transform();
      t.SetPositionAndRotation(PhysFromBt(w.getOrigin()), PhysFromBt(w.getRotation()));
      b->lastPos = t.position();
      b->lastRot = t.rotation();
    }
  }

  void RefreshDrag() {
    dragDt = fixedDelta();
    for (auto& b : bodies) {
      b->linearKeep = 1.0f / (1.0f + b->rb->drag_ * dragDt);
      b->angularKeep = 1.0f / (1.0f + b->rb->angularDrag_ * dragDt);
    }
  }

  // ---- callbacks ----

  static uint64_t KeyOf(const PhysColliderEntry& a, const PhysColliderEntry& b) {
    return (static_cast<uint64_t>(a.serial) << 32) | b.serial;
  }

  void CollectEvents() {
    samples.clear();
    const int manifolds = dispatcher.getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
      const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
      const int n = m->getNumContacts();
      // A manifold's points nearly always share one pair: keep its deepest point.
      size_t current = samples.size();
      for (int j = 0; j < n; ++j) {
        const btManifoldPoint& pt = m->getContactPoint(j);
        PhysColliderEntry* a = PhysColliderAt(m->getBody0(), pt.m_index0);
        PhysColliderEntry* b = PhysColliderAt(m->getBody1(), pt.m_index1);
        if (!a || !b || a == b) continue;
        if (a->serial > b->serial) std::swap(a, b);
        const uint64_t key = KeyOf(*a, *b);
        const float distance = pt.getDistance();
        if (current < samples.size() && samples[current].key == key) {
          if (distance >= samples[current].distance) continue;
        } else {
          current = samples.size();
          samples.push_back({key, a, b, distance, {}});
        }
        samples[current].distance = distance;
        samples[current].point = 0.5f * (PhysFromBt(pt.getPositionWorldOnA()) + PhysFromBt(pt.getPositionWorldOnB()));
      }
    }
    std::sort(samples.begin(), samples.end(), [](const PhysSample& x, const PhysSample& y) {
      return x.key != y.key ? x.key < y.key : x.distance < y.distance;
    });

    // Walk both sorted lists: new pairs enter, missing ones exit.
    nextTouching.clear();
    std::vector<PhysEvent> exits;
    size_t i = 0, j = 0;
    while (i < samples.size() || j < touching.size()) {
      if (j == touching.size() || (i < samples.size() && samples[i].key < touching[j].key)) {
        const PhysSample& s = samples[i];
        if (s.distance <= kPhysTouchSlop) {
          const bool trigger = s.a->trigger || s.b->trigger;
          nextTouching.push_back({s.key, s.a, s.b, trigger});
          if (!trigger) {
            s.a->collider->lastContactPoint_ = s.point;
            s.b->collider->lastContactPoint_ = s.point;
          }
          queue.push_back({trigger ? PhysEventKind::TriggerEnter : PhysEventKind::ContactEnter,
                           s.a->collider->handle(), s.b->collider->handle()});
        }
      } else if (i == samples.size() || touching[j].key < samples[i].key) {
        const PhysPair& p = touching[j++];
        exits.push_back({p.trigger ? PhysEventKind::TriggerExit : PhysEventKind::ContactExit,
                         p.a->collider->handle(), p.b->collider->handle()});
        continue;
      } else {
        nextTouching.push_back(touching[j++]);
      }
      const uint64_t key = samples[i].key;
      while (i < samples.size() && samples[i].key == key) ++i;
    }
    touching.swap(nextTouching);
    queue.insert(queue.end(), exits.begin(), exits.end());
  }

  // A collider that leaves the simulation ends every pair it was in.
  void EndPairsOf(const PhysColliderEntry& c) {
    auto keep = touching.begin();
    for (auto it = touching.begin(); it != touching.end(); ++it) {
      if (it->a == &c || it->b == &c) {
        queue.push_back({it->trigger ? PhysEventKind::TriggerExit : PhysEventKind::ContactExit,
                         it->a->collider->handle(), it->b->collider->handle()});
      } else {
        *keep++ = *it;
      }
    }
    touching.erase(keep, touching.end());
  }

  void DeliverQueued() {
    if (delivering) return;
    delivering = true;
    // Callbacks may queue more (a collider disabled inside one); they go last.
    for (size_t i = 0; i < queue.size(); ++i) {
      const PhysEvent e = queue[i];
      DeliverSide(e.kind, e.a, e.b);
      DeliverSide(e.kind, e.b, e.a);
    }
    queue.clear();
    delivering = false;
  }

  void DeliverSide(PhysEventKind kind, Handle self, Handle other) {
    auto* own = static_cast<Collider*>(world.ResolveComponent(self));
    if (!own) return;
    std::vector<Handle> receivers;
    for (Component* c : own->gameObject().components()) receivers.push_back(c->handle());
    if (Rigidbody* rb = own->attachedRigidbody(); rb && &rb->gameObject() != &own->gameObject())
      for (Component* c : rb->gameObject().components()) receivers.push_back(c->handle());
    for (Handle h : receivers) {
      Component* r = world.ResolveComponent(h);
      if (!r || r->destroying() || !r->isActiveAndEnabled()) continue;
      auto* o = static_cast<Collider*>(world.ResolveComponent(other));
      if (!o) return;
      switch (kind) {
        case PhysEventKind::TriggerEnter: r->OnTriggerEnter(*o); break;
        case PhysEventKind::TriggerExit: r->OnTriggerExit(*o); break;
        case PhysEventKind::ContactEnter: r->OnCollisionEnter(*o); break;
        case PhysEventKind::ContactExit: r->OnCollisionExit(*o); break;
      }
    }
  }
};

// ---- PhysicsWorld ----

PhysicsWorld& PhysicsWorld::Of(World& world) {
  if (PhysicsWorld* existing = Find(world)) return *existing;
  auto keeper = std::make_shared<PhysKeeper>();
  keeper->physics = std::make_unique<PhysicsWorld>(world);
  PhysicsWorld* physics = keeper->physics.get();
  PhysRegistry()[&world] = physics;
  world.AddStageHook(FrameStage::Physics, [keeper](float delta) { keeper->physics->Advance(delta); });
  return *physics;
}

PhysicsWorld* PhysicsWorld::Find(const World& world) {
  auto it = PhysRegistry().find(&world);
  return it == PhysRegistry().end() ? nullptr : it->second;
}

PhysicsWorld::PhysicsWorld(World& world) : impl_(std::make_unique<Impl>(world)) { impl_->dragDt = impl_->fixedDelta(); }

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

World& PhysicsWorld::world() const { return impl_->world; }

void PhysicsWorld::Advance(float delta) {
  Impl& m = *impl_;
  const float dt = m.fixedDelta();
  if (!(dt > 0) || !(delta > 0)) return;
  m.accumulator += delta;
  int steps = 0;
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
  m.dynamics.stepSimulation(dt, 0, dt);
  ++m.steps;
  m.WriteBack();
  m.CollectEvents();
  m.DeliverQueued();
}

long PhysicsWorld::stepCount() const { return impl_->steps; }

Vec3 PhysicsWorld::gravity() const { return impl_->gravity; }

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

bool PhysicsWorld::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, int layerMask,
                           RaycastHit* hit) {
  Impl& m = *impl_;
  const float length = glm::length(direction);
  if (!(length > 1e-12f) || !(maxDistance > 0)) return false;
  const Vec3 dir = direction / length;
  const float reach = std::min(maxDistance, kPhysFarthestRay);
  m.Sync();
  const btVector3 from = PhysToBt(origin), to = PhysToBt(origin + dir * reach);
  PhysRayCallback cb(from, to, layerMask);
  m.dynamics.rayTest(from, to, cb);
  if (!cb.hasHit() || !cb.hit) return false;
  if (hit) {
    hit->distance = cb.m_closestHitFraction * reach;
    hit->point = origin + dir * hit->distance;
    const Vec3 n = PhysFromBt(cb.m_hitNormalWorld);
    const float nl = glm::length(n);
    hit->normal = nl > 0 ? n / nl : -dir;
    hit->collider = cb.hit->collider;
  }
  return true;
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(const Vec3& center, float radius, int layerMask) {
  Impl& m = *impl_;
  if (!(radius >= 0)) return {};
  m.Sync();
  btSphereShape sphere(std::max(radius, 1e-4f));
  btCollisionObject probe;
  probe.setCollisionShape(&sphere);
  probe.setWorldTransform(PhysPose(center, Quat(1, 0, 0, 0)));
  PhysOverlapCallback cb(&probe, layerMask);
  m.dynamics.contactTest(&probe, cb);
  std::sort(cb.found.begin(), cb.found.end(),
            [](const PhysColliderEntry* a, const PhysColliderEntry* b) { return a->serial < b->serial; });
  cb.found.erase(std::unique(cb.found.begin(), cb.found.end()), cb.found.end());
  std::vector<Collider*> out;
  out.reserve(cb.found.size());
  for (PhysColliderEntry* c : cb.found) out.push_back(c->collider);
  return out;
}

void PhysicsWorld::Sync() { impl_->Sync(); }

btDiscreteDynamicsWorld& PhysicsWorld::dynamicsWorld() { return impl_->dynamics; }

btRigidBody* PhysicsWorld::BodyOf(const Rigidbody& body) {
  if (body.physics_ != this || body.slot_ < 0) return nullptr;
  return impl_->bodies[body.slot_]->body.get();
}

void PhysicsWorld::AddConstraint(btTypedConstraint& joint, bool disableCollisionsBetweenBodies) {
  Impl& m = *impl_;
  if (HasConstraint(joint)) return;
  m.dynamics.addConstraint(&joint, disableCollisionsBetweenBodies);
  m.joints.push_back(&joint);
}

void PhysicsWorld::RemoveConstraint(btTypedConstraint& joint) {
  Impl& m = *impl_;
  auto it = std::find(m.joints.begin(), m.joints.end(), &joint);
  if (it == m.joints.end()) return;
  m.dynamics.removeConstraint(&joint);
  m.joints.erase(it);
}

bool PhysicsWorld::HasConstraint(const btTypedConstraint& joint) const {
  return std::find(impl_->joints.begin(), impl_->joints.end(), &joint) != impl_->joints.end();
}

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

void PhysicsWorld::Remove(Collider& collider) {
  Impl& m = *impl_;
  if (collider.physics_ != this || collider.slot_ < 0) return;
  const int slot = collider.slot_;
  PhysColliderEntry& c = *m.colliders[slot];
  m.EndPairsOf(c);
  m.Detach(c);
  // A body may still hold the shape until it is rebuilt at the next sync.
  if (c.shape) m.shapeGraveyard.push_back(std::move(c.shape));
  if (slot != static_cast<int>(m.colliders.size()) - 1) {
    std::swap(m.colliders[slot], m.colliders.back());
    m.colliders[slot]->collider->slot_ = slot;
  }
  m.colliders.pop_back();
  collider.physics_ = nullptr;
  collider.slot_ = -1;
  m.DeliverQueued();
}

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
  entry->body->setUserPointer(entry.get());
  entry->lastPos = rb.transform().position();
  entry->lastRot = rb.transform().rotation();
  const btTransform pose = PhysPose(entry->lastPos, entry->lastRot);
  entry->body->setWorldTransform(pose);
  entry->body->setInterpolationWorldTransform(pose);
  PhysRecordChain(rb.transform(), entry->chain);
  m.ApplySettings(*entry);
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
