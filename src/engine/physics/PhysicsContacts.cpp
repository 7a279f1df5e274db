// Contacts: which pairs meet, enter and exit between steps, and the callbacks they raise.
#include <algorithm>

#include "engine/core/World.h"
#include "engine/physics/PhysicsState.h"
#include "platform/Collider.h"
#include "platform/GameObject.h"
#include "platform/Rigidbody.h"

namespace th {

namespace {

// What the pair filter needs to know about a Bullet object. A body without solid colliders stays
// invalid, and body is null for a collider that belongs to none.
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

// A pair with a trigger needs a body on at least one side; two solids need a non-kinematic one. A
// kinematic platform against a static wall is dropped, while a kinematic body entering a static
// trigger is kept. Colliders of the same body do not meet.
bool PhysPairFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
  const PhysNodeInfo a = PhysInfoOf(static_cast<const btCollisionObject*>(p0->m_clientObject));
  const PhysNodeInfo b = PhysInfoOf(static_cast<const btCollisionObject*>(p1->m_clientObject));
  if (!a.valid || !b.valid) return false;
  if (a.body && a.body == b.body) return false;
  if (a.trigger || b.trigger) return a.body || b.body;
  return (a.body && !a.body->kinematic) || (b.body && !b.body->kinematic);
}

// Maps a contact back to its collider. A compound's child index equals the position in solids,
// because RebuildBodyShape adds the children in that order; a direct body has a single solid, so
// the index is ignored.
PhysColliderEntry* PhysColliderAt(const btCollisionObject* obj, int index) {
  if (obj->getUserIndex() == kPhysColliderNode) return static_cast<PhysColliderEntry*>(obj->getUserPointer());
  if (obj->getUserIndex() != kPhysBodyNode) return nullptr;
  const auto* b = static_cast<const PhysBodyEntry*>(obj->getUserPointer());
  if (b->direct) return b->solids.empty() ? nullptr : b->solids[0];
  if (index >= 0 && index < static_cast<int>(b->solids.size())) return b->solids[index];
  return nullptr;
}

// The lower serial has to come first, so that a pair has one key whichever way Bullet orders it:
// serials 3 and 7 give 3 in the upper 32 bits and 7 in the lower.
uint64_t PhysicsWorld::Impl::KeyOf(const PhysColliderEntry& a, const PhysColliderEntry& b) {
  return (static_cast<uint64_t>(a.serial) << 32) | b.serial;
}

// Turns the current contact points into a list sorted by pair and compares it with touching, the
// pairs known so far. Events are queued here and raised by DeliverQueued.
void PhysicsWorld::Impl::CollectEvents() {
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
        // A manifold that switches between pairs can open several samples for one key; the sort
        // then puts the deepest first.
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
      // Touching has hysteresis: a new pair must come within kPhysTouchSlop, but a known pair
      // stays while it has a sample, at whatever distance.
      if (s.distance <= kPhysTouchSlop) {
        const bool trigger = s.a->trigger || s.b->trigger;
        nextTouching.push_back({s.key, s.a, s.b, trigger});
        if (!trigger) {
          s.a->collider->lastContactPoint_ = s.point;
          s.b->collider->lastContactPoint_ = s.point;
        }
        queue.push_back({trigger ? PhysEventKind::TriggerEnter : PhysEventKind::ContactEnter, s.a->collider->handle(),
                         s.b->collider->handle()});
      }
    } else if (i == samples.size() || touching[j].key < samples[i].key) {
      const PhysPair& p = touching[j++];
      exits.push_back({p.trigger ? PhysEventKind::TriggerExit : PhysEventKind::ContactExit, p.a->collider->handle(),
                       p.b->collider->handle()});
      // An exit uses up no sample, so the skip below must not run.
      continue;
    } else {
      nextTouching.push_back(touching[j++]);
    }
    const uint64_t key = samples[i].key;
    while (i < samples.size() && samples[i].key == key) ++i;
  }
  touching.swap(nextTouching);
  // Exits go behind the enters, so a collider passing from one trigger into another hears the
  // enter first.
  queue.insert(queue.end(), exits.begin(), exits.end());
}

// A collider that leaves the simulation ends every pair it was in.
void PhysicsWorld::Impl::EndPairsOf(const PhysColliderEntry& c) {
  // Compacts in place and keeps the order, since the merge in CollectEvents needs touching sorted
  // by key.
  auto keep = touching.begin();
  for (auto it = touching.begin(); it != touching.end(); ++it) {
    if (it->a == &c || it->b == &c) {
      queue.push_back({it->trigger ? PhysEventKind::TriggerExit : PhysEventKind::ContactExit, it->a->collider->handle(),
                       it->b->collider->handle()});
    } else {
      *keep++ = *it;
    }
  }
  touching.erase(keep, touching.end());
}

void PhysicsWorld::Impl::DeliverQueued() {
  if (delivering) return;
  delivering = true;
  // Callbacks may queue more (a collider disabled inside one); they go last.
  for (size_t i = 0; i < queue.size(); ++i) {
    // Copied, because a callback can grow the queue and move its storage.
    const PhysEvent e = queue[i];
    DeliverSide(e.kind, e.a, e.b);
    DeliverSide(e.kind, e.b, e.a);
  }
  queue.clear();
  delivering = false;
}

// Tells the components on self's object about other, and also those on its rigid body's object
// when that is a different one.
void PhysicsWorld::Impl::DeliverSide(PhysEventKind kind, Handle self, Handle other) {
  auto* own = static_cast<Collider*>(world.ResolveComponent(self));
  if (!own) return;
  // Handles are gathered first, because a callback may add or destroy components while the loop
  // runs.
  std::vector<Handle> receivers;
  for (Component* c : own->gameObject().components()) receivers.push_back(c->handle());
  if (Rigidbody* rb = own->attachedRigidbody(); rb && &rb->gameObject() != &own->gameObject())
    for (Component* c : rb->gameObject().components()) receivers.push_back(c->handle());
  for (Handle h : receivers) {
    Component* r = world.ResolveComponent(h);
    if (!r || r->destroying() || !r->isActiveAndEnabled()) continue;
    // Looked up again per receiver: once a callback has destroyed other, the remaining receivers
    // are not called.
    auto* o = static_cast<Collider*>(world.ResolveComponent(other));
    if (!o) return;
    switch (kind) {
      case PhysEventKind::TriggerEnter:
        r->OnTriggerEnter(*o);
        break;
      case PhysEventKind::TriggerExit:
        r->OnTriggerExit(*o);
        break;
      case PhysEventKind::ContactEnter:
        r->OnCollisionEnter(*o);
        break;
      case PhysEventKind::ContactExit:
        r->OnCollisionExit(*o);
        break;
    }
  }
}

}  // namespace th
