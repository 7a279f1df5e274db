/*
 * Runs the physics layer on small scenes and checks what game code sees of it: trigger and contact
 * callbacks, ray and overlap queries, body motion, forces, joints and the fixed step. The fixture
 * owns a World, fills it with colliders and bodies, and advances it by whole frames or, where the
 * number of steps matters, by single physics steps. ContactLog components write their callbacks to
 * one static journal that tests compare as an ordered list, so it has to be emptied before a new
 * scene is judged. Physics and Scene are used through static calls that take no World.
 */
#include "platform/Physics.h"

#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/services/LogCapture.h"
#include "platform/BoxCollider.h"
#include "platform/CapsuleCollider.h"
#include "platform/MeshCollider.h"
#include "platform/Rigidbody.h"
#include "platform/Scene.h"
#include "platform/SphereCollider.h"
#include "platform/Time.h"

namespace th {
namespace {

// Logs every physics callback as "<object>:<hook>:<other object>".
class ContactLog : public Component {
 public:
  static constexpr const char* kTypeName = "TestContactLog";
  // Shared by all instances, so callbacks of different objects fall into one list in the order
  // they came, which the order checks need. It outlives a World, so a test that rebuilds the world
  // and reads the journal again must clear it.
  static std::vector<std::string>& Journal() {
    static std::vector<std::string> journal;
    return journal;
  }
  // Runs after the entry is written, so a test can act from inside a callback.
  std::function<void(const std::string& hook, Collider& other)> react;

  void OnTriggerEnter(Collider& o) override { Note("triggerEnter", o); }
  void OnTriggerExit(Collider& o) override { Note("triggerExit", o); }
  void OnCollisionEnter(Collider& o) override { Note("collisionEnter", o); }
  void OnCollisionExit(Collider& o) override { Note("collisionExit", o); }

 private:
  // The other side is named after the object of its collider, not of its body, so a compound body
  // appears under the child that was touched.
  void Note(const std::string& hook, Collider& other) {
    Journal().push_back(gameObject().name() + ":" + hook + ":" + other.gameObject().name());
    // react may disable or destroy the objects involved, so nothing here reads them after it
    // returns.
    if (react) react(hook, other);
  }
};

// None leaves a collider without a Rigidbody, which makes it static. The other two add one and
// differ in its kinematic flag.
enum class PhysBody { None, Dynamic, Kinematic };

// A small physics scene: helpers to build bodies and to step frames of 1/60 s.
class PhysicsTest : public ::testing::Test {
 public:
  void SetUp() override {
    // Runs before every test, so Register has to accept a type it already knows when several tests
    // share a process.
    TypeRegistry::Get().Register<ContactLog>();
    ContactLog::Journal().clear();
  }

  // The position is a world position even under a parent, because it is set after parenting: "pair
  // near" is given z = -1.3 and stands there although its parent is at -3.
  GameObject& Object(const std::string& name, const Vec3& position, Transform* parent = nullptr) {
    GameObject& obj = world->CreateObject(name, parent);
    obj.transform().setPosition(position);
    return obj;
  }
  // Box and Ball filter out PhysBody::None before calling this; passed in here, it would give a
  // dynamic body.
  Rigidbody& AddBody(GameObject& obj, PhysBody kind) {
    auto* rb = obj.AddComponent<Rigidbody>();
    rb->setKinematic(kind == PhysBody::Kinematic);
    return *rb;
  }
  // size is the full edge length: the floor, 1 high and centred at y = -0.5, has its top at 0.
  // Without a body argument the box is static.
  GameObject& Box(const std::string& name, const Vec3& position, const Vec3& size, bool trigger = false,
                  PhysBody body = PhysBody::None) {
    GameObject& obj = Object(name, position);
    auto* box = obj.AddComponent<BoxCollider>();
    box->setSize(size);
    box->setTrigger(trigger);
    if (body != PhysBody::None) AddBody(obj, body);
    return obj;
  }
  // Unlike Box, this makes a dynamic body by default, so a plain Ball falls. Pass PhysBody::None
  // for a static sphere.
  GameObject& Ball(const std::string& name, const Vec3& position, float radius, PhysBody body = PhysBody::Dynamic,
                   bool trigger = false) {
    GameObject& obj = Object(name, position);
    auto* sphere = obj.AddComponent<SphereCollider>();
    sphere->setRadius(radius);
    sphere->setTrigger(trigger);
    if (body != PhysBody::None) AddBody(obj, body);
    return obj;
  }
  // The ground: a static box whose top face is y = 0.
  GameObject& Floor() { return Box("floor", {0, -0.5f, 0}, {40, 1, 40}); }
  ContactLog& Log(GameObject& obj) { return *obj.AddComponent<ContactLog>(); }

  // Counts rendered frames, not physics steps: 60 frames make about 50 steps of 0.02 s. Tests that
  // need an exact number of steps call physics().Step() themselves.
  void Frames(int n, float dt = 1.0f / 60) {
    for (int i = 0; i < n; ++i) world->Frame(dt);
  }
  // Looked up on every call, so it follows a test that replaces world.
  PhysicsWorld& physics() { return PhysicsWorld::Of(*world); }
  std::vector<std::string>& journal() { return ContactLog::Journal(); }
  // Finds the name anywhere in an entry, so it returns what the object heard as well as what
  // others heard about it.
  std::vector<std::string> Involving(const std::string& objectName) {
    std::vector<std::string> out;
    for (const std::string& e : journal())
      if (e.find(objectName) != std::string::npos) out.push_back(e);
    return out;
  }
  std::vector<std::string> JournalOf(const std::string& objectName) {
    std::vector<std::string> out;
    // Searching backwards from position 0 can match at the start only, which makes this a prefix
    // test. The colon keeps "pair" from matching "pair near".
    for (const std::string& e : journal())
      if (e.rfind(objectName + ":", 0) == 0) out.push_back(e);
    return out;
  }

  // Tests that loop over cases assign a new World here to drop the objects of the previous case.
  // The new one is built before the old one is destroyed, so two exist for a moment.
  std::unique_ptr<World> world = std::make_unique<World>();
};

using PhysJournal = std::vector<std::string>;

// ---- triggers and contacts ----

TEST_F(PhysicsTest, TriggerReportsEnterOnceAndExitOnce) {
  struct Case {
    const char* name;
    std::function<void(PhysicsTest&)> build;  // makes "zone" and "mover"
    std::function<void(PhysicsTest&, int frame)> move;
    PhysJournal expected;
  };
  // Both sides hear each event, and the object created first hears it first.
  const PhysJournal both = {"zone:triggerEnter:mover", "mover:triggerEnter:zone", "zone:triggerExit:mover",
                            "mover:triggerExit:zone"};
  const std::vector<Case> cases = {
      {"dynamic ball falls through a static trigger",
       [](PhysicsTest& t) {
         // The ball touches the zone from y = 6.5 down to 3.5, which free fall from 10 reaches
         // after about 0.84 s and 1.15 s, well inside the 5 s of the run.
         t.Log(t.Box("zone", {0, 5, 0}, {2, 2, 2}, true));
         t.Log(t.Ball("mover", {0, 10, 0}, 0.5f));
       },
       nullptr, both},
      {"kinematic trigger carried through a static wall by its transform",
       [](PhysicsTest& t) {
         // With a radius of 0.3 the mover overlaps the 0.5 deep wall from z = 4.45 to 5.55. At 0.1
         // a frame that lasts about eleven frames, too long to fall between two steps.
         t.Log(t.Box("zone", {0, 0, 5}, {4, 4, 0.5f}));
         t.Log(t.Ball("mover", {0, 0, 0}, 0.3f, PhysBody::Kinematic, true));
       },
       [](PhysicsTest&, int) {
         Scene::FindObject("mover")->transform().Translate({0, 0, 0.1f});
       },
       // The mover is the trigger here; the order follows creation, zone first.
       both},
      {"static trigger and static box never meet",
       [](PhysicsTest& t) {
         // The two overlap from the start, but neither has a body, so no pair is reported.
         t.Log(t.Box("zone", {0, 0, 0}, {2, 2, 2}, true));
         t.Log(t.Box("mover", {0, 0, 0}, {1, 1, 1}));
       },
       nullptr,
       {}},
      {"static trigger moved off a sleeping body",
       [](PhysicsTest& t) {
         // The ball starts at its resting height inside the zone, so the enter comes early. The
         // exit has to come from the zone's own movement, after about 1.5 units of sliding, since
         // the body sleeps.
         t.Floor();
         t.Log(t.Box("zone", {0, 0.5f, 0}, {2, 2, 2}, true));
         t.Log(t.Ball("mover", {0, 0.5f, 0}, 0.5f));
       },
       [](PhysicsTest&, int frame) {
         // The ball rests and falls asleep first; then the zone slides away.
         if (frame == 200) {
           // Guards the premise of the case: with the ball still awake, the exit would say nothing
           // about sleeping bodies.
           EXPECT_TRUE(Scene::FindObject("mover")->GetComponent<Rigidbody>()->IsSleeping());
         }
         if (frame > 200) Scene::FindObject("zone")->transform().Translate({0.1f, 0, 0});
       },
       both},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    world = std::make_unique<World>();
    journal().clear();
    c.build(*this);
    for (int frame = 0; frame < 300; ++frame) {
      // Moves happen before the frame, so the steps of that frame already see the new transform.
      if (c.move) c.move(*this, frame);
      world->Frame(1.0f / 60);
    }
    // Filtered by "zone" because in the sleeping case the mover also logs its contact with the
    // floor.
    EXPECT_EQ(Involving("zone"), c.expected);
  }
}

TEST_F(PhysicsTest, ContactStartsOnceWhileRestingAndEndsWhenLifted) {
  GameObject& floor = Floor();
  Log(floor);
  GameObject& ball = Ball("ball", {2, 1, 1}, 0.5f);
  Log(ball);
  Frames(180);  // falls, bounces off nothing (no restitution) and rests
  // The drop of 0.5 takes about 0.32 s, so the ball lies on the floor for most of the 3 s, yet
  // each side logs a single enter.
  EXPECT_EQ(journal(), (PhysJournal{"floor:collisionEnter:ball", "ball:collisionEnter:floor"}));
  EXPECT_NEAR(ball.transform().position().y, 0.5f, 0.02f);
  const Vec3 contact = ball.GetComponent<SphereCollider>()->lastContactPoint();
  EXPECT_NEAR(contact.x, 2, 0.05f);
  EXPECT_NEAR(contact.y, 0, 0.1f);  // it met the floor moving, a little way in
  EXPECT_NEAR(contact.z, 1, 0.05f);

  journal().clear();
  ball.transform().setPosition({2, 4, 1});  // a dynamic body moved by hand jumps there
  // Three frames are 0.05 s, enough for two fixed steps but far too short for the ball to fall the
  // 3.5 back to the floor.
  Frames(3);
  EXPECT_EQ(journal(), (PhysJournal{"floor:collisionExit:ball", "ball:collisionExit:floor"}));
}

TEST_F(PhysicsTest, CallbacksOfOneStepFollowCreationOrder) {
  GameObject& zone = Box("zone", {0, 0, 0}, {4, 4, 4}, true);
  Log(zone);
  // Made in this order, placed in another; all overlap the zone from the start.
  Ball("c", {1, 0, 0}, 0.2f, PhysBody::Kinematic);
  // Creation gives c, a, b, while sorting by name or by x would give a, b, c, so neither of those
  // orders could pass.
  Ball("a", {-1, 0, 0}, 0.2f, PhysBody::Kinematic);
  Ball("b", {0, 1, 0}, 0.2f, PhysBody::Kinematic);
  Frames(3);
  EXPECT_EQ(journal(), (PhysJournal{"zone:triggerEnter:c", "zone:triggerEnter:a", "zone:triggerEnter:b"}));
}

TEST_F(PhysicsTest, LeavingInsideACallbackIsSafeAndGivesTheExit) {
  struct Case {
    const char* name;
    std::function<void(GameObject& mover)> act;
  };
  // Each act takes the mover out of the zone in another way from within the enter callback, while
  // callbacks are still being handed out. Whatever the physics code is walking at that moment has
  // to survive it, and the zone still gets its exit.
  const std::vector<Case> cases = {
      {"collider disabled", [](GameObject& m) { m.GetComponent<SphereCollider>()->setEnabled(false); }},
      {"object deactivated", [](GameObject& m) { m.SetActive(false); }},
      {"object destroyed", [](GameObject& m) { Scene::Destroy(m); }},
      {"collider destroyed", [](GameObject& m) { Scene::Destroy(*m.GetComponent<SphereCollider>()); }},
      {"body disabled, collider left static inside",
       [](GameObject& m) { m.GetComponent<Rigidbody>()->setEnabled(false); }},
      {"re-parented far away",
       [](GameObject& m) { m.transform().SetParent(&Scene::FindObject("far")->transform(), false); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    world = std::make_unique<World>();
    journal().clear();
    // Used by the re-parenting case: SetParent with false keeps the mover's local position, so it
    // ends up near x = 100.
    Object("far", {100, 0, 0});
    GameObject& zone = Box("zone", {0, 0, 0}, {2, 2, 2}, true);
    ContactLog& log = Log(zone);
    Ball("mover", {0, 0.5f, 0}, 0.3f, PhysBody::Kinematic);
    int enters = 0;
    log.react = [&](const std::string& hook, Collider& other) {
      // The second test is reached for enters alone, so enters counts them and the act runs on the
      // first. A repeated enter is then counted without acting twice on the same object.
      if (hook == "triggerEnter" && enters++ == 0) c.act(other.gameObject());
    };
    Frames(10);
    // A static collider in a static trigger is no pair, so the body-less one leaves too.
    EXPECT_EQ(JournalOf("zone"), (PhysJournal{"zone:triggerEnter:mover", "zone:triggerExit:mover"}));
    EXPECT_EQ(enters, 1);
  }
}

// ---- queries ----

TEST_F(PhysicsTest, RaycastRespectsLayersLengthAndHitsTriggers) {
  // Along +z the ray meets the sensor's front at 1.75, the near box at 4.5 and the far box at 9.5.
  // Distances are to the surface, not the centre.
  Box("near", {0, 0, 5}, {1, 1, 1}).setLayer(0);
  Box("far", {0, 0, 10}, {1, 1, 1}).setLayer(3);
  Ball("sensor", {0, 0, 2}, 0.25f, PhysBody::None, true).setLayer(5);
  struct Case {
    const char* name;
    Vec3 origin, direction;
    float length;
    // Bit n selects layer n: 1 << 3 sees the far box, all & ~(1 << 5) skips the sensor, and a
    // plain 1 sees layer 0, the near box.
    int mask;
    const char* expected;  // null: no hit
    float distance;
  };
  const int all = Physics::kAllLayers;
  // A ray that starts at the centre of "near" ignores that box and reports "far" at 9.5 - 5 = 4.5.
  // A direction of length 7 still gives 4.5, because distance is in world units, not in multiples
  // of the direction.
  const std::vector<Case> cases = {
      {"nearest is the trigger", {0, 0, 0}, {0, 0, 1}, 100, all, "sensor", 1.75f},
      {"mask skips the trigger's layer", {0, 0, 0}, {0, 0, 1}, 100, all & ~(1 << 5), "near", 4.5f},
      {"mask of one far layer", {0, 0, 0}, {0, 0, 1}, 100, 1 << 3, "far", 9.5f},
      {"too short to reach", {0, 0, 0}, {0, 0, 1}, 4.4f, 1, nullptr, 0},
      {"just long enough", {0, 0, 0}, {0, 0, 1}, 4.6f, 1, "near", 4.5f},
      {"length unlimited", {0, 0, 0}, {0, 0, 1}, Physics::kInfinity, 1 << 3, "far", 9.5f},
      {"direction need not be unit length", {0, 0, 0}, {0, 0, 7}, 100, 1, "near", 4.5f},
      {"mask with none of their layers", {0, 0, 0}, {0, 0, 1}, 100, 1 << 9, nullptr, 0},
      {"pointing away", {0, 0, 0}, {0, 0, -1}, 100, all, nullptr, 0},
      {"zero direction", {0, 0, 0}, {0, 0, 0}, 100, all, nullptr, 0},
      {"starting inside one goes on to the next", {0, 0, 5}, {0, 0, 1}, 100, all, "far", 4.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RaycastHit hit;
    const bool found = Physics::Raycast(c.origin, c.direction, hit, c.length, c.mask);
    EXPECT_EQ(found, c.expected != nullptr);
    // The overload without a hit record has to agree with the one that fills it in.
    EXPECT_EQ(Physics::Raycast(c.origin, c.direction, c.length, c.mask), found);
    // If found and expected disagree, the check above has already failed; moving on avoids reading
    // an unfilled hit or a null name.
    if (!found || !c.expected) continue;
    ASSERT_TRUE(hit.collider);
    EXPECT_EQ(hit.collider->gameObject().name(), c.expected);
    EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
    // The rays that hit all run along +z, so the point lies distance further along z and the
    // surface met there faces -z.
    EXPECT_NEAR(hit.point.z, c.origin.z + c.distance, 1e-3f);
    EXPECT_NEAR(hit.normal.z, -1, 1e-3f);
  }
}

TEST_F(PhysicsTest, OverlapSphereReturnsTouchingCollidersOnly) {
  Box("touching box", {1.4f, 0, 0}, {1, 1, 1});                // face at x = 0.9
  Ball("apart ball", {0, 1.55f, 0}, 0.5f, PhysBody::None);     // 5 cm short
  Ball("trigger", {0, 0, -1.2f}, 0.5f, PhysBody::None, true);  // overlaps
  Box("other layer", {-1.2f, 0, 0}, {1, 1, 1}).setLayer(7);    // overlaps, masked below
  Ball("body ball", {0, -1.3f, 0}, 0.5f, PhysBody::Dynamic).GetComponent<Rigidbody>()->setUseGravity(false);
  GameObject& capsule = Object("capsule", {0, 0, 1.3f});
  capsule.AddComponent<CapsuleCollider>()->setRadius(0.4f);  // its side is 0.9 away

  // A body of two child colliders: only the one that touches is reported.
  GameObject& pair = Object("pair", {0, 0, -3});
  AddBody(pair, PhysBody::Dynamic).setUseGravity(false);
  // The near box reaches z = -0.8, inside the unit sphere, while the far one ends at -3.6. Both
  // belong to one body, so a test of the body as a whole would report both.
  Object("pair near", {0, 0, -1.3f}, &pair.transform()).AddComponent<BoxCollider>();
  Object("pair far", {0, 0, -4.1f}, &pair.transform()).AddComponent<BoxCollider>();

  auto names = [](const std::vector<Collider*>& found) {
    std::vector<std::string> out;
    for (Collider* c : found) out.push_back(c->gameObject().name());
    return out;
  };
  // Results are expected in creation order, not by distance. The mask keeps every layer but 7 and
  // so drops "other layer".
  EXPECT_EQ(names(Physics::OverlapSphere({0, 0, 0}, 1.0f, ~(1 << 7))),
            (std::vector<std::string>{"touching box", "trigger", "body ball", "capsule", "pair near"}));
  EXPECT_EQ(names(Physics::OverlapSphere({0, 0, 0}, 1.0f)),
            (std::vector<std::string>{"touching box", "trigger", "other layer", "body ball", "capsule", "pair near"}));
  // The closest surfaces are 0.7 away, so a radius of 0.5 touches nothing and the result is empty.
  EXPECT_EQ(names(Physics::OverlapSphere({0, 0, 0}, 0.5f)), std::vector<std::string>{});
  EXPECT_EQ(names(Physics::OverlapSphere({0, 10, 0}, 1.0f)), std::vector<std::string>{});
}

TEST_F(PhysicsTest, StaticColliderMovedByItsObjectIsHitAtTheNewPlace) {
  GameObject& parent = Object("parent", {0, 0, 0});
  GameObject& wall = Object("wall", {0, 0, 5}, &parent.transform());
  wall.AddComponent<BoxCollider>();
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100));
  EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);

  wall.transform().setPosition({0, 0, 8});  // no frame needed in between
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100));
  EXPECT_NEAR(hit.distance, 7.5f, 1e-3f);

  // The wall keeps its local z of 8 and so stands at 10, with its face at 9.5.
  parent.transform().setPosition({0, 0, 2});  // moving an ancestor moves it too
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100));
  EXPECT_NEAR(hit.distance, 9.5f, 1e-3f);

  // The box grows about its centre at z = 10 to a depth of 4, which brings the face forward to 8.
  wall.transform().setLocalScale({4, 4, 4});  // and scaling it grows the box
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100));
  EXPECT_NEAR(hit.distance, 8.0f, 1e-3f);

  // The wall is now 50 to the side; a shape left behind at the old place would still be hit.
  parent.transform().setPosition({50, 0, 0});
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100));
}

// ---- bodies ----

TEST_F(PhysicsTest, CompoundChildCollidersMoveWithTheirBody) {
  Floor();
  GameObject& body = Object("body", {0, 3, 0});
  AddBody(body, PhysBody::Dynamic);
  // This object has no collider of its own, yet it is expected to hear the floor twice, once for
  // each child box.
  Log(body);
  GameObject& left = Object("left", {-1, 3, 0}, &body.transform());
  left.AddComponent<BoxCollider>();
  GameObject& right = Object("right", {1, 3, 0}, &body.transform());
  right.AddComponent<BoxCollider>();
  // A collider without a body on its own object belongs to the body of its parent.
  EXPECT_EQ(right.GetComponent<BoxCollider>()->attachedRigidbody(), body.GetComponent<Rigidbody>());

  Frames(150);
  EXPECT_NEAR(body.transform().position().y, 0.5f, 0.03f);
  EXPECT_NEAR(right.transform().position().x, 1.0f, 0.03f);
  EXPECT_NEAR(right.transform().position().y, 0.5f, 0.03f);
  // The body's own object hears the contacts of its children's colliders.
  EXPECT_EQ(JournalOf("body"), (PhysJournal{"body:collisionEnter:floor", "body:collisionEnter:floor"}));

  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({1, 5, 0}, {0, -1, 0}, hit, 10));
  // A hit names the child collider that was struck, while rigidbody() gives the body both children
  // share.
  EXPECT_EQ(hit.collider->gameObject().name(), "right");
  EXPECT_EQ(hit.rigidbody(), body.GetComponent<Rigidbody>());
  ASSERT_TRUE(Physics::Raycast({-1, 5, 0}, {0, -1, 0}, hit, 10));
  EXPECT_EQ(hit.collider->gameObject().name(), "left");
  EXPECT_NEAR(hit.distance, 4.0f, 0.03f);
}

TEST_F(PhysicsTest, KinematicBodyFollowsItsTransformUntilHandedToTheSimulation) {
  GameObject& obj = Ball("lift", {0, 5, 0}, 0.5f, PhysBody::Kinematic);
  Rigidbody& rb = *obj.GetComponent<Rigidbody>();
  Frames(30);
  EXPECT_FLOAT_EQ(obj.transform().position().y, 5);  // gravity leaves it alone

  obj.transform().setPosition({0, 6, 0});
  Frames(3);
  RaycastHit hit;
  // Looking up from the origin, the ray meets the underside of the ball at 6 - 0.5 = 5.5, so the
  // shape has followed the transform.
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 1, 0}, hit, 20));
  EXPECT_NEAR(hit.distance, 5.5f, 1e-3f);

  // The earlier move from y = 5 to 6 must not turn into speed when the simulation takes over.
  rb.setKinematic(false);
  EXPECT_EQ(rb.velocity(), Vec3(0));  // at rest, where it is
  physics().Step();
  EXPECT_NEAR(rb.velocity().y, -9.81f * Time::FixedDeltaTime(), 1e-3f);
  // Starts at 1 because one step is already done: 25 steps of 0.02 s make 0.5 s and a fall of 1.23
  // m. Stepping falls about 0.05 m further than the exact formula, which the tolerance of 0.1
  // allows.
  for (int i = 1; i < 25; ++i) physics().Step();  // 0.5 s of fall
  EXPECT_NEAR(obj.transform().position().y, 6 - 0.5f * 9.81f * 0.5f * 0.5f, 0.1f);

  // The body falls at nearly 5 m/s here, and making it kinematic has to stop it at once.
  rb.setKinematic(true);
  const float y = obj.transform().position().y;
  Frames(30);
  EXPECT_FLOAT_EQ(obj.transform().position().y, y);
}

TEST_F(PhysicsTest, ForceModesChangeVelocityByTheirRule) {
  struct Case {
    const char* name;
    bool torque;
    ForceMode mode;
    float amount;
    float expected;  // change of speed along x after one step: m/s, or degrees/s for torques
  };
  // A ball of 2 kg and radius 0.5: inertia 0.4 m r² = 0.2 kg m²; one step is 0.02 s.
  const float dt = 0.02f;
  // Force and Impulse are divided by mass or inertia, the other two are not; Force and
  // Acceleration are multiplied by the step time. Force 2 on 2 kg gives 2 / 2 * 0.02 = 0.02 m/s,
  // and torque 1 gives 1 / 0.2 * 0.02 = 0.1 rad/s, about 5.73 degrees/s. The angular acceleration
  // and velocity change are given in degrees.
  const std::vector<Case> cases = {
      {"force", false, ForceMode::Force, 2, 2 / 2.0f * dt},
      {"acceleration", false, ForceMode::Acceleration, 2, 2 * dt},
      {"impulse", false, ForceMode::Impulse, 2, 2 / 2.0f},
      {"velocity change", false, ForceMode::VelocityChange, 2, 2},
      {"torque", true, ForceMode::Force, 1, glm::degrees(1 / 0.2f * dt)},
      {"torque impulse", true, ForceMode::Impulse, 1, glm::degrees(1 / 0.2f)},
      {"angular acceleration", true, ForceMode::Acceleration, 90, 90 * dt},
      {"angular velocity change", true, ForceMode::VelocityChange, 90, 90},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    world = std::make_unique<World>();
    GameObject& obj = Ball("ball", {0, 0, 0}, 0.5f);
    Rigidbody& rb = *obj.GetComponent<Rigidbody>();
    rb.setMass(2);
    rb.setUseGravity(false);
    // Angular drag would take some of the spin away within the step and spoil the torque results.
    rb.setAngularDrag(0);
    if (c.torque)
      rb.AddTorque({c.amount, 0, 0}, c.mode);
    else
      rb.AddForce({c.amount, 0, 0}, c.mode);
    physics().Step();
    const float got = c.torque ? rb.angularVelocity().x : rb.velocity().x;
    // The tolerance is absolute for small values and grows with expected above 1, since the torque
    // impulse reaches about 286 degrees/s.
    EXPECT_NEAR(got, c.expected, 1e-3f * std::max(1.0f, c.expected));
    // A force lasts one step; the next one keeps the speed.
    physics().Step();
    EXPECT_NEAR(c.torque ? rb.angularVelocity().x : rb.velocity().x, got, 1e-4f * std::max(1.0f, got));
  }
}

TEST_F(PhysicsTest, TorqueSpinsTheBodyAboutItsAxisByTheLeftHandRule) {
  GameObject& obj = Ball("top", {0, 0, 0}, 0.5f);
  Rigidbody& rb = *obj.GetComponent<Rigidbody>();
  rb.setUseGravity(false);
  rb.setAngularDrag(0);
  // 1 kg, radius 0.5: inertia 0.1 kg m²; one step of this gives 90 degrees/s about +Y.
  rb.AddTorque({0, 0.1f * glm::radians(90.0f) / 0.02f, 0});
  // The torque acts in the first step alone and the spin then holds, so 50 steps of 0.02 s make a
  // quarter turn.
  for (int i = 0; i < 50; ++i) physics().Step();  // one second
  EXPECT_NEAR(rb.angularVelocity().y, 90, 0.1f);
  EXPECT_LT(math::Angle(obj.transform().rotation(), math::AngleAxis(90, math::kUp)), 1.5f);
  EXPECT_EQ(obj.transform().position(), Vec3(0));
}

TEST_F(PhysicsTest, DragSlowsTheFallTowardItsTerminalSpeed) {
  const float dt = 0.02f, g = 9.81f;
  // Larger than any possible fall, so the first drag value passes the comparison.
  float previousFall = 1e9f;
  for (float drag : {0.0f, 1.0f, 5.0f, 20.0f, 80.0f}) {
    SCOPED_TRACE(drag);
    world = std::make_unique<World>();
    GameObject& obj = Ball("weight", {0, 0, 0}, 0.5f);
    Rigidbody& rb = *obj.GetComponent<Rigidbody>();
    rb.setDrag(drag);
    for (int i = 0; i < 50; ++i) physics().Step();
    const float fall = -obj.transform().position().y;
    EXPECT_LT(fall, previousFall);  // higher drag falls slower
    previousFall = fall;
    // Without drag 50 steps reach 9.81 m/s. The stepped fall is about 5.0 m against 4.905 by
    // formula, hence the wider tolerance.
    if (drag == 0) {
      EXPECT_NEAR(rb.velocity().y, -g, 0.01f);
      EXPECT_NEAR(fall, 0.5f * g, 0.15f);
      continue;
    }
    // Ten more seconds let even drag 1, the slowest to settle, come very close to its final speed.
    for (int i = 0; i < 50 * 10; ++i) physics().Step();
    EXPECT_FALSE(rb.IsSleeping());  // slow but unsupported bodies keep falling
    // The speed at which a step that divides by 1 + drag * dt and then adds gravity changes
    // nothing more. For drag 80 it is 9.81 * 2.6 / 80 = 0.32 m/s, where plain g / drag would give
    // 0.12.
    EXPECT_NEAR(rb.velocity().y, -g * (1 + drag * dt) / drag, 0.01f * g / drag);
  }
}

TEST_F(PhysicsTest, JointsHoldBodiesUntilOneOfThemLeaves) {
  GameObject& anchor = Ball("anchor", {0, 5, 0}, 0.2f, PhysBody::Kinematic);
  GameObject& bob = Ball("bob", {0, 4, 0}, 0.2f);
  // Hides the fixture's member of the same name: below, world means the PhysicsWorld, while Frames
  // still steps the World.
  PhysicsWorld& world = physics();
  // Gives the new components their Bullet bodies without running a step, so BodyOf has something
  // to return.
  world.Sync();
  btRigidBody* a = world.BodyOf(*anchor.GetComponent<Rigidbody>());
  btRigidBody* b = world.BodyOf(*bob.GetComponent<Rigidbody>());
  ASSERT_TRUE(a && b);
  // Pivots are in each body's own space: 5 - 0.5 and 4 + 0.5 both give y = 4.5, so the joint
  // starts without strain. It is a local that dies before the fixture's World, so it has to be out
  // of the simulation by then; disabling the bob takes it out.
  btPoint2PointConstraint joint(*a, *b, btVector3(0, -0.5f, 0), btVector3(0, 0.5f, 0));
  world.AddConstraint(joint);
  Frames(60);
  EXPECT_NEAR(bob.transform().position().y, 4, 0.05f);  // hangs from the anchor

  bob.GetComponent<Rigidbody>()->setEnabled(false);
  EXPECT_FALSE(world.HasConstraint(joint));  // out of the simulation with its body
  bob.GetComponent<Rigidbody>()->setEnabled(true);
  // Enabling the body again does not bring the joint back. One second of free fall covers about
  // 4.9 m, which takes the bob from y = 4 to below 0.
  Frames(60);
  EXPECT_LT(bob.transform().position().y, 0);  // a new body, free to fall
}

// ---- the frame ----

TEST_F(PhysicsTest, FixedStepsCatchUpAFewPerFrameOnly) {
  Ball("ball", {0, 0, 0}, 0.5f);
  Frames(60);  // one second of 1/60 s frames: fifty steps of 1/50 s
  EXPECT_NEAR(physics().stepCount(), 50, 1);
  const long before = physics().stepCount();
  world->Frame(1.0f);  // a long stall is not caught up in full
  // A frame of 1 s would need 50 steps; the cap decides how many are run.
  EXPECT_EQ(physics().stepCount() - before, PhysicsWorld::kMaxStepsPerFrame);
  Time::SetTimeScale(0);  // paused: no steps
  const long paused = physics().stepCount();
  Frames(10);
  EXPECT_EQ(physics().stepCount(), paused);
  // Put back so that the pause does not outlast this test.
  Time::SetTimeScale(1);
}

TEST_F(PhysicsTest, BadLevelValuesAreReportedAndReplaced) {
  // Has to exist before the batch ends, since the errors are logged there.
  LogCapture log;
  GameObject& obj = Object("crate", {0, 0, 0});
  world->BeginCreationBatch();  // as the loader does: fields set before the hooks run
  auto* rb = obj.AddComponent<Rigidbody>();
  auto* mesh = obj.AddComponent<MeshCollider>();
  // Writing the raw field through the type data goes round setMass, so the bad mass is still in
  // place when the hooks run at EndCreationBatch.
  const TypeInfo* type = TypeRegistry::Get().Find("Rigidbody");
  *static_cast<float*>(type->FindField("mass")->address(*rb)) = -3;
  world->EndCreationBatch();
  EXPECT_EQ(rb->mass(), 1.0f);
  EXPECT_TRUE(log.ContainsError("rigid body on 'crate': mass -3 is not positive"));
  EXPECT_TRUE(log.ContainsError("mesh collider on 'crate': it has no vertices"));
  // Keeps the crate at the origin, where the overlap checks below look for it.
  rb->setKinematic(true);
  Frames(2);  // a mesh collider without vertices takes no part, and nothing breaks
  EXPECT_TRUE(Physics::OverlapSphere({0, 0, 0}, 1).empty());
  // The four points form a tetrahedron around the origin, so a small sphere there now finds the
  // collider, with no frame run in between.
  mesh->setVertices({{-1, -1, -1}, {1, -1, -1}, {0, 1, -1}, {0, 0, 1}});
  EXPECT_EQ(Physics::OverlapSphere({0, 0, 0}, 0.1f).size(), 1u);
  // The point (0.9, 0.9, 0.9) lies outside the tetrahedron but inside its box, so a hit proves
  // that the shape was rebuilt.
  mesh->setConvex(false);  // the bounding box then: it reaches (1, 1, 1)
  EXPECT_EQ(Physics::OverlapSphere({0.9f, 0.9f, 0.9f}, 0.05f).size(), 1u);
}

}  // namespace
}  // namespace th
