// Physics costs: stepping a busy scene through the engine against the same
// scene in a bare Bullet world, and ray casts and sphere overlaps against a
// field of colliders. Targets: <= 1 ms per step and within 1.3x of bare
// Bullet; 10,000 rays against 500 colliders in <= 20 ms.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <random>
#include <vector>

#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"
#include "platform/BoxCollider.h"
#include "platform/CapsuleCollider.h"
#include "platform/GameObject.h"
#include "platform/Physics.h"
#include "platform/Rigidbody.h"
#include "platform/SphereCollider.h"

namespace th {
namespace {

// SceneLayout gives both step benchmarks the same starting positions: BuildEngineScene turns them
// into engine objects and BareWorld into plain Bullet ones, so a change to shapes or settings in
// one has to be made in the other for the ratio to mean anything. Both rebuild their scene for
// each iteration with the clock paused, then time kSteps steps. The two query benchmarks build one
// field, never step it, and put the same seeded 10,000 origins to it in each iteration.
constexpr int kBodies = 200;
constexpr int kTriggers = 50;
constexpr int kSteps = 500;  // 10 s of 1/50 s steps
// Goes only to the bare world. The engine's Step() takes no length, so its own step has to be
// equal for a fair comparison.
constexpr float kDt = 1.0f / 50;

// Where the falling bodies and the trigger zones of the step scene go.
struct SceneLayout {
  std::vector<Vec3> bodies;
  std::vector<Vec3> triggers;
  SceneLayout() {
    for (int i = 0; i < kBodies; ++i) {
      const int layer = i / 100, cell = i % 100;
      // Two layers of 10 by 10, centred in x and z. Body 137 has layer 1 and cell 37, so x = (7 -
      // 4.5) * 1.2 = 3.0, y = 2 + 1.5 + 0.3 = 3.8 and z = (3 - 4.5) * 1.2 = -1.8.
      bodies.push_back({(cell % 10 - 4.5f) * 1.2f, 2.0f + layer * 1.5f + (cell % 3) * 0.3f, (cell / 10 - 4.5f) * 1.2f});
    }
    for (int i = 0; i < kTriggers; ++i)
      triggers.push_back({(i % 10 - 4.5f) * 1.2f + 0.6f, 0.8f + (i % 2) * 0.8f, (i / 10 - 2) * 2.4f});
  }
};

// Counts callbacks so the engine's dispatch is part of the measured work.
class BenchCounter : public Component {
 public:
  static constexpr const char* kTypeName = "BenchCounter";
  // Shared by all zones and kept from world to world, so BM_StepEngine clears it at the end of
  // each run.
  static inline long events = 0;
  void OnTriggerEnter(Collider&) override { ++events; }
  void OnTriggerExit(Collider&) override { ++events; }
};

std::unique_ptr<World> BuildEngineScene() {
  TypeRegistry::Get().Register<BenchCounter>();
  auto world = std::make_unique<World>();
  const SceneLayout layout;
  GameObject& floor = world->CreateObject("floor");
  floor.transform().setPosition({0, -0.5f, 0});
  floor.AddComponent<BoxCollider>()->setSize({40, 1, 40});
  for (size_t i = 0; i < layout.bodies.size(); ++i) {
    GameObject& obj = world->CreateObject("body");
    obj.transform().setPosition(layout.bodies[i]);
    // Odd bodies are spheres and even ones cubes, 100 of each, the same split as in BareWorld.
    if (i % 2)
      obj.AddComponent<SphereCollider>()->setRadius(0.4f);
    else
      obj.AddComponent<BoxCollider>()->setSize({0.7f, 0.7f, 0.7f});
    // Bullet applies no angular damping by default and BareWorld leaves it so; zero here keeps the
    // two alike.
    obj.AddComponent<Rigidbody>()->setAngularDrag(0);
  }
  for (const Vec3& p : layout.triggers) {
    GameObject& zone = world->CreateObject("zone");
    zone.transform().setPosition(p);
    auto* box = zone.AddComponent<BoxCollider>();
    box->setTrigger(true);
    zone.AddComponent<BenchCounter>();
  }
  PhysicsWorld::Of(*world).Sync();
  return world;
}

void BM_StepEngine(benchmark::State& state) {
  long steps = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // Bodies land and settle within the 500 steps, so a reused world would time a scene at rest.
    std::unique_ptr<World> world = BuildEngineScene();
    PhysicsWorld& physics = PhysicsWorld::Of(*world);
    state.ResumeTiming();
    for (int i = 0; i < kSteps; ++i) physics.Step();
    steps += kSteps;
    state.PauseTiming();
    world.reset();
    state.ResumeTiming();
  }
  // The rate is steps per second, and the invert flag turns it into seconds per step: 500 steps in
  // 0.4 s give 0.0008, or 0.8 ms.
  state.counters["per_step"] =
      benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["trigger_events"] = static_cast<double>(BenchCounter::events) / state.iterations();
  BenchCounter::events = 0;
}
BENCHMARK(BM_StepEngine)->Unit(benchmark::kMillisecond);

// The same bodies, shapes and settings straight in Bullet, with nothing synced
// to transforms and no callbacks.
struct BareWorld {
  // The world is built from the addresses of the four members above it, so they must stay declared
  // before it.
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<std::unique_ptr<btCollisionObject>> objects;

  BareWorld() {
    // Bullet then refreshes bounding boxes only for active objects instead of for every object in
    // each step.
    world.setForceUpdateAllAabbs(false);
    world.setGravity(btVector3(0, -9.81f, 0));
    const SceneLayout layout;
    // Takes half extents. The returned pointer is owned by shapes and stays valid as that vector
    // grows, because only the unique_ptr moves.
    auto box = [&](const btVector3& half) {
      auto s = std::make_unique<btBoxShape>(half);
      // A quarter of the thinnest half extent caps the margin for small boxes. For the 0.35 cube
      // that is 0.0875, so 0.04 wins; the cap takes over below 0.16.
      s->setMargin(std::min(0.04f, 0.25f * half[half.minAxis()]));
      shapes.push_back(std::move(s));
      return shapes.back().get();
    };
    auto floor = std::make_unique<btCollisionObject>();
    floor->setCollisionShape(box(btVector3(20, 0.5f, 20)));
    floor->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)));
    world.addCollisionObject(floor.get());
    objects.push_back(std::move(floor));
    btCollisionShape* ballShape = nullptr;
    {
      shapes.push_back(std::make_unique<btSphereShape>(0.4f));
      ballShape = shapes.back().get();
    }
    btCollisionShape* cubeShape = box(btVector3(0.35f, 0.35f, 0.35f));
    for (size_t i = 0; i < layout.bodies.size(); ++i) {
      btCollisionShape* shape = i % 2 ? ballShape : cubeShape;
      btVector3 inertia;
      shape->calculateLocalInertia(1, inertia);
      auto body = std::make_unique<btRigidBody>(btRigidBody::btRigidBodyConstructionInfo(1, nullptr, shape, inertia));
      const Vec3& p = layout.bodies[i];
      // Must come before addRigidBody, which enters the body in the broadphase with the bounds of
      // its current transform.
      body->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z)));
      // Well below Bullet's defaults of 0.8 and 1.0, so bodies have to be much stiller before they
      // go to sleep.
      body->setSleepingThresholds(0.05f, 0.05f);
      world.addRigidBody(body.get());
      objects.push_back(std::move(body));
    }
    btCollisionShape* zoneShape = box(btVector3(0.5f, 0.5f, 0.5f));
    for (const Vec3& p : layout.triggers) {
      auto zone = std::make_unique<btCollisionObject>();
      zone->setCollisionShape(zoneShape);
      // Overlaps are still detected but push nothing, which is how a trigger behaves.
      zone->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
      zone->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z)));
      world.addCollisionObject(zone.get());
      objects.push_back(std::move(zone));
    }
  }
  ~BareWorld() {
    // The objects are destroyed before the world, being declared after it, so they must leave it
    // here or its destructor would touch freed memory.
    for (auto& o : objects) world.removeCollisionObject(o.get());
  }
};

void BM_StepBareBullet(benchmark::State& state) {
  long steps = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto bare = std::make_unique<BareWorld>();
    state.ResumeTiming();
    // Zero substeps makes Bullet advance exactly one step of the given length, with no time
    // carried over between calls.
    for (int i = 0; i < kSteps; ++i) bare->world.stepSimulation(kDt, 0, kDt);
    steps += kSteps;
    state.PauseTiming();
    bare.reset();
    state.ResumeTiming();
  }
  state.counters["per_step"] =
      benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_StepBareBullet)->Unit(benchmark::kMillisecond);

// 500 colliders of every kind scattered through a 40 m cube on four layers, a
// fifth of them triggers and a fifth on bodies (the field is never stepped).
std::unique_ptr<World> BuildQueryField() {
  auto world = std::make_unique<World>();
  // The fixed seed repeats the field on every run. A box draws three sizes and the other kinds
  // one, so altering a case shifts everything created after it.
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> pos(-20, 20), size(0.3f, 2.0f);
  for (int i = 0; i < 500; ++i) {
    GameObject& obj = world->CreateObject("c");
    obj.transform().setPosition({pos(rng), pos(rng), pos(rng)});
    obj.setLayer(i % 4);
    Collider* c = nullptr;
    switch (i % 3) {
      case 0: {
        auto* b = obj.AddComponent<BoxCollider>();
        b->setSize({size(rng), size(rng), size(rng)});
        c = b;
        break;
      }
      case 1: {
        auto* s = obj.AddComponent<SphereCollider>();
        s->setRadius(size(rng) * 0.5f);
        c = s;
        break;
      }
      default: {
        auto* cap = obj.AddComponent<CapsuleCollider>();
        cap->setRadius(size(rng) * 0.3f);
        c = cap;
        break;
      }
    }
    // Triggers and bodies fall on different remainders, so no trigger here has a Rigidbody.
    if (i % 5 == 0) c->setTrigger(true);
    if (i % 5 == 1) {
      auto* rb = obj.AddComponent<Rigidbody>();
      rb->setUseGravity(false);
    }
  }
  PhysicsWorld::Of(*world).Sync();
  return world;
}

struct Ray {
  Vec3 origin, direction;
};

std::vector<Ray> MakeRays(int n) {
  std::mt19937 rng(11);
  // Origins reach 5 m past the range of collider centres, so about half (1 - 0.8^3 = 49%) start
  // outside it. Directions are not normalised.
  std::uniform_real_distribution<float> pos(-25, 25), dir(-1, 1);
  std::vector<Ray> rays;
  for (int i = 0; i < n; ++i) rays.push_back({{pos(rng), pos(rng), pos(rng)}, {dir(rng), dir(rng), dir(rng)}});
  return rays;
}

void BM_Raycast10k(benchmark::State& state) {
  // The queries name no world, but this one owns the colliders and must live until the loop ends.
  std::unique_ptr<World> world = BuildQueryField();
  const std::vector<Ray> rays = MakeRays(10000);
  long queries = 0, hits = 0;
  for (auto _ : state) {
    for (const Ray& r : rays) {
      RaycastHit hit;
      // The mask clears bit 3, the highest of the field's four layers, which leaves out 125 of the
      // 500 colliders.
      hits += Physics::Raycast(r.origin, r.direction, hit, 50, ~(1 << 3));
    }
    queries += static_cast<long>(rays.size());
  }
  state.counters["per_query"] =
      benchmark::Counter(static_cast<double>(queries), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  // Field and rays are both seeded, so a shift in this share points to changed query results, not
  // to noise.
  state.counters["hit_share"] = static_cast<double>(hits) / static_cast<double>(queries);
}
BENCHMARK(BM_Raycast10k)->Unit(benchmark::kMillisecond);

void BM_OverlapSphere10k(benchmark::State& state) {
  std::unique_ptr<World> world = BuildQueryField();
  const std::vector<Ray> centres = MakeRays(10000);
  long queries = 0, found = 0;
  for (auto _ : state) {
    // Only the origins are used. The time includes building and freeing each result.
    for (const Ray& r : centres) found += static_cast<long>(Physics::OverlapSphere(r.origin, 1.0f).size());
    queries += static_cast<long>(centres.size());
  }
  state.counters["per_query"] =
      benchmark::Counter(static_cast<double>(queries), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["found_per_query"] = static_cast<double>(found) / static_cast<double>(queries);
}
BENCHMARK(BM_OverlapSphere10k)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace th

BENCHMARK_MAIN();
