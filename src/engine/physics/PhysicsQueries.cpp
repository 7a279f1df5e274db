// Queries: ray casts and sphere overlaps by layer.
#include <algorithm>

#include "engine/physics/PhysicsState.h"
#include "platform/Collider.h"
#include "platform/GameObject.h"
#include "platform/Physics.h"

namespace th {

namespace {

// Layer n is bit n of the mask: mask 4 selects layer 2, as 4 >> 2 is 1. The layer has to lie in
// 0..31 for the shift to be defined.
bool PhysOnLayers(const PhysColliderEntry& c, int layerMask) {
  return (static_cast<uint32_t>(layerMask) >> c.collider->gameObject().layer()) & 1u;
}

// A body passes as soon as it has a solid, because its colliders may sit on different layers; the
// callbacks test the layer per hit. Triggers pass as well.
bool PhysQueryable(const btCollisionObject* obj, int layerMask) {
  if (obj->getUserIndex() == kPhysColliderNode)
    return PhysOnLayers(*static_cast<const PhysColliderEntry*>(obj->getUserPointer()), layerMask);
  if (obj->getUserIndex() == kPhysBodyNode)
    return !static_cast<const PhysBodyEntry*>(obj->getUserPointer())->solids.empty();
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
    // Returning the old fraction leaves the ray at its length, so a collider on an unwanted layer
    // does not hide one behind it.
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
    // Bullet can report points that are near but still apart; these have a positive distance.
    if (cp.getDistance() > 0) return 0;
    // The probe may arrive as either operand, so the collider's side and its child index are
    // picked to match.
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

}  // namespace

// The direction need not be a unit vector: with (0, 0, 2) and a reach of 10, a hit fraction of
// 0.25 gives distance 2.5. A zero or NaN direction, or a maxDistance not above zero, counts as a
// miss.
bool PhysicsWorld::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, int layerMask,
                           RaycastHit* hit) {
  Impl& m = *impl_;
  const float length = glm::length(direction);
  if (!(length > 1e-12f) || !(maxDistance > 0)) return false;
  const Vec3 dir = direction / length;
  const float reach = std::min(maxDistance, kPhysFarthestRay);
  // Runs before the cast so that pending collider and body changes are in place.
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
    // A zero normal cannot be normalised, so the hit then faces back along the ray.
    hit->normal = nl > 0 ? n / nl : -dir;
    hit->collider = cb.hit->collider;
  }
  return true;
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(const Vec3& center, float radius, int layerMask) {
  Impl& m = *impl_;
  if (!(radius >= 0)) return {};
  m.Sync();
  // A radius of zero is accepted and queried as a tiny sphere.
  btSphereShape sphere(std::max(radius, 1e-4f));
  btCollisionObject probe;
  probe.setCollisionShape(&sphere);
  probe.setWorldTransform(PhysPose(center, Quat(1, 0, 0, 0)));
  PhysOverlapCallback cb(&probe, layerMask);
  m.dynamics.contactTest(&probe, cb);
  // Sorting by serial puts duplicates side by side for unique and makes the result order
  // independent of the order in which Bullet reports contacts.
  std::sort(cb.found.begin(), cb.found.end(),
            [](const PhysColliderEntry* a, const PhysColliderEntry* b) { return a->serial < b->serial; });
  cb.found.erase(std::unique(cb.found.begin(), cb.found.end()), cb.found.end());
  std::vector<Collider*> out;
  out.reserve(cb.found.size());
  for (PhysColliderEntry* c : cb.found) out.push_back(c->collider);
  return out;
}

}  // namespace th
