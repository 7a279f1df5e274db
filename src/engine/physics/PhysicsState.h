#pragma once
// The simulation state behind PhysicsWorld, shared by its source files: shapes
// and bodies, contacts and their callbacks, queries, and stepping.
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"
#include "platform/Handle.h"
#include "platform/Math.h"

namespace th {

class Collider;
class GameObject;
class Rigidbody;
class Transform;
struct ColliderShape;

// What a Bullet object's user index says its user pointer is.
inline constexpr int kPhysBodyNode = 1;
inline constexpr int kPhysColliderNode = 2;
// A new contact needs the shapes to touch; an existing one lasts while Bullet
// keeps a point for the pair (up to its 2 cm breaking threshold), so resting
// bodies do not flicker in and out.
inline constexpr float kPhysTouchSlop = 1e-3f;
// A body below both for two seconds falls asleep (m/s, rad/s).
inline constexpr float kPhysSleepSpeed = 0.05f;
inline constexpr float kPhysSleepSpin = 0.05f;
// Rays asked to go on for ever stop here.
inline constexpr float kPhysFarthestRay = 1e4f;
// Contact and algorithm pools sized for a level's few moving bodies; the
// dispatcher allocates past them when a scene needs more. Bullet's own 4096
// each cost 4 MB before the first contact.
inline constexpr int kPhysPooledManifolds = 256;
inline constexpr int kPhysPooledAlgorithms = 256;

inline btVector3 PhysToBt(const Vec3& v) {
  return {v.x, v.y, v.z};
}
inline Vec3 PhysFromBt(const btVector3& v) {
  return {v.x(), v.y(), v.z()};
}
inline btQuaternion PhysToBt(const Quat& q) {
  return {q.x, q.y, q.z, q.w};
}
inline Quat PhysFromBt(const btQuaternion& q) {
  return Quat(q.w(), q.x(), q.y(), q.z());
}
inline btTransform PhysPose(const Vec3& p, const Quat& q) {
  return btTransform(PhysToBt(q), PhysToBt(p));
}

inline Vec3 PhysAbs(const Vec3& v) {
  return {std::abs(v.x), std::abs(v.y), std::abs(v.z)};
}

struct PhysBodyEntry;

struct PhysColliderEntry {
  Collider* collider = nullptr;
  uint32_t serial = 0;
  std::unique_ptr<btCollisionShape> shape;  // null when there is nothing to simulate
  Vec3 center{0, 0, 0};                     // local offset of the shape
  Vec3 scale{1, 1, 1};                      // the object's scale the shape was built for
  bool trigger = false;                     // as placed
  bool placed = false;
  PhysBodyEntry* body = nullptr;              // the body it moves with, if any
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

// Which pairs are worth a narrow-phase test: triggers need a body on one side,
// solid contacts a dynamic body on one side; parts of one body never meet.
struct PhysPairFilter : btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
};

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

// The collider a Bullet object and a shape index stand for.
PhysColliderEntry* PhysColliderAt(const btCollisionObject* obj, int index);

// Pose of a point `offset` (in `t`'s local space) in the frame of `ancestor`'s
// body: position and rotation without the ancestor's own scale.
void PhysPoseIn(const Transform& t, const Transform& ancestor, const Vec3& offset, Vec3& pos, Quat& rot);
void PhysRecordChain(const Transform& t, std::vector<const Transform*>& chain);

struct PhysicsWorld::Impl {
  explicit Impl(World& w);

  static btDefaultCollisionConstructionInfo PoolSizes();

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

  // ---- bodies (PhysicsShapes.cpp) ----

  btVector3 InertiaOf(const PhysBodyEntry& b, float mass) const;
  // Mass, mode, gravity and drag from the component onto the Bullet body.
  void ApplySettings(PhysBodyEntry& b);
  void AddBodyToWorld(PhysBodyEntry& b);
  void RebuildBodyShape(PhysBodyEntry& b);

  // ---- colliders (PhysicsShapes.cpp) ----

  void BuildShape(PhysColliderEntry& c);
  btTransform StandalonePose(const PhysColliderEntry& c) const;
  void Attach(PhysColliderEntry& c, PhysBodyEntry* body);
  void Detach(PhysColliderEntry& c);
  PhysBodyEntry* BodyFor(const Collider& c) const;

  // ---- syncing (PhysicsWorld.cpp) ----

  void ResolveStructure();
  void PollPoses();
  void Sync();
  void WriteBack();
  void RefreshDrag();

  // ---- callbacks (PhysicsContacts.cpp) ----

  static uint64_t KeyOf(const PhysColliderEntry& a, const PhysColliderEntry& b);
  void CollectEvents();
  // A collider that leaves the simulation ends every pair it was in.
  void EndPairsOf(const PhysColliderEntry& c);
  void DeliverQueued();
  void DeliverSide(PhysEventKind kind, Handle self, Handle other);
};

}  // namespace th
