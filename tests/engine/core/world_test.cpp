/*
 * Drives a World through its public calls and checks the order in which components are created,
 * started, stepped, disabled and destroyed, along with lookups, copying, transforms, time and
 * calls by name. Most tests add Recorder components, whose hooks append "label:event" entries to
 * one static journal, then run frames and compare the journal with the expected list. The journal
 * is shared by the whole process, so it is cleared before each test that reads it, and again
 * mid-test to drop the setup entries. Creation hooks run when a batch closes, while first-frame
 * and per-frame steps wait for World::Frame.
 */
#include "engine/core/World.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/TransformEdits.h"
#include "platform/Scene.h"
#include "platform/Time.h"
#include "platform/Tween.h"
#include "support/Recorder.h"

namespace th {
namespace {

using test::Recorder;

class WorldTest : public ::testing::Test {
 protected:
  // Registration has to come before the first AddComponent<Recorder>, and the journal still holds
  // entries from earlier tests until it is cleared.
  void SetUp() override {
    Recorder::Register();
    Recorder::Journal().clear();
  }
  // Inside a batch, as the loader does, so the creation hooks see the label.
  Recorder& Add(GameObject& obj, std::string label) {
    world.BeginCreationBatch();
    auto* r = obj.AddComponent<Recorder>();
    r->label = std::move(label);
    // On an active object this runs the created and enabled hooks before Add returns, which is why
    // tests clear the journal after their setup.
    world.EndCreationBatch();
    return *r;
  }
  std::vector<std::string>& journal() { return Recorder::Journal(); }
  World world;
};

TEST_F(WorldTest, BatchRunsAllCreationStepsBeforeAnyFirstFrame) {
  world.BeginCreationBatch();
  GameObject& a = world.CreateObject("a");
  GameObject& b = world.CreateObject("b");
  // Labels are set after creation, as a loader sets fields, so hooks see them.
  Recorder& ra = *a.AddComponent<Recorder>();
  Recorder& rb = *b.AddComponent<Recorder>();
  ra.label = "a";
  rb.label = "b";
  // The hooks are held back while the batch is open; had they run in AddComponent, they would have
  // recorded empty labels.
  EXPECT_TRUE(journal().empty());
  world.EndCreationBatch();
  world.Frame(1.0f / 60);
  // The entries are grouped by phase, not by object: within the batch each object is created and
  // enabled in turn, then the frame runs every first step, every frame step and every late step.
  const std::vector<std::string> expected = {"a:created", "a:enabled", "b:created", "b:enabled", "a:first",
                                             "b:first",   "a:frame",   "b:frame",   "a:late",    "b:late"};
  EXPECT_EQ(journal(), expected);
}

// A component that creates another object from inside its per-frame step.
class Spawner : public Component {
 public:
  static constexpr const char* kTypeName = "TestSpawner";
  // Lets each test supply the body of the step; an empty function makes the step do nothing.
  std::function<void(Spawner&)> onFrame;
  void OnFrame() override {
    if (onFrame) onFrame(*this);
  }
};

TEST_F(WorldTest, ObjectCreatedDuringFrameStartsNextFrame) {
  // Spawner is local to this file, so unlike Recorder it is not registered by SetUp.
  TypeRegistry::Get().Register<Spawner>();
  GameObject& host = world.CreateObject("host");
  auto* spawner = host.AddComponent<Spawner>();
  spawner->onFrame = [&](Spawner& s) {
    // Add closes its batch inside the running frame, so the creation hooks fire at once, but the
    // first, frame and late steps wait for the next frame.
    Add(world.CreateObject("late"), "late");
    s.onFrame = nullptr;
  };
  world.Frame(1.0f / 60);
  EXPECT_EQ(journal(), (std::vector<std::string>{"late:created", "late:enabled"}));
  journal().clear();
  world.Frame(1.0f / 60);
  EXPECT_EQ(journal(), (std::vector<std::string>{"late:first", "late:frame", "late:late"}));
}

TEST_F(WorldTest, InactiveObjectIsCreatedOnlyWhenActivated) {
  GameObject& obj = world.CreateObject("obj");
  // Deactivated before the component is added, so closing the batch in Add finds nothing it may
  // create yet.
  obj.SetActive(false);
  Recorder& r = Add(obj, "r");
  world.Frame(1.0f / 60);
  EXPECT_TRUE(journal().empty());
  obj.SetActive(true);
  world.Frame(1.0f / 60);
  // The disabled hook runs inside SetActive, so its entry is in the journal without another frame.
  obj.SetActive(false);
  EXPECT_EQ(journal(),
            (std::vector<std::string>{"r:created", "r:enabled", "r:first", "r:frame", "r:late", "r:disabled"}));
  EXPECT_FALSE(r.isActiveAndEnabled());
}

TEST_F(WorldTest, ParentDeactivationReachesChildren) {
  GameObject& parent = world.CreateObject("parent");
  GameObject& child = world.CreateObject("child", &parent.transform());
  Add(child, "c");
  journal().clear();
  // The child's own flag stays true and only its effective state changes, so reactivating the
  // parent brings the child back without touching it.
  parent.SetActive(false);
  EXPECT_FALSE(child.activeInHierarchy());
  EXPECT_TRUE(child.activeSelf());
  parent.SetActive(true);
  EXPECT_EQ(journal(), (std::vector<std::string>{"c:disabled", "c:enabled"}));
}

TEST_F(WorldTest, DestructionIsDeferredAndHandlesReadMissing) {
  GameObject& parent = world.CreateObject("parent");
  GameObject& child = world.CreateObject("child", &parent.transform());
  Recorder& rc = Add(child, "c");
  Add(parent, "p");
  // Both refs hold handles that are looked up on use, so they can report a destroyed object as
  // missing where a raw pointer would dangle.
  ObjectRef childRef(&child);
  Ref<Recorder> compRef(&rc);
  world.Frame(1.0f / 60);
  journal().clear();

  // Only marks the parent and its subtree; the hooks run and the memory goes in the frame below.
  // Until then the references child and rc may still be used.
  Scene::Destroy(parent);
  EXPECT_TRUE(childRef);  // still there until the end of the frame
  EXPECT_TRUE(child.destroying());
  world.Frame(1.0f / 60);
  EXPECT_FALSE(childRef);
  EXPECT_FALSE(compRef);
  EXPECT_EQ(compRef.get(), nullptr);
  // Marked objects skip their steps; children go first.
  EXPECT_EQ(journal(), (std::vector<std::string>{"c:disabled", "c:destroyed", "p:disabled", "p:destroyed"}));

  // A new object reusing the slot is not reachable through the old handle.
  GameObject& fresh = world.CreateObject("fresh");
  const Handle stale = childRef.handle();
  // Whether the freed slot is taken again is left to the world, so both outcomes pass; if the
  // index is the same, the generation must differ.
  const bool reused = fresh.handle().index == stale.index;
  EXPECT_TRUE(!reused || fresh.handle().generation != stale.generation);
  EXPECT_FALSE(childRef);
  EXPECT_EQ(world.Resolve(childRef.handle()), nullptr);
}

TEST_F(WorldTest, DestroyComponentOnly) {
  GameObject& obj = world.CreateObject("obj");
  Recorder& r = Add(obj, "r");
  Scene::Destroy(r);
  world.Frame(1.0f / 60);
  // Destroying a component leaves its object alive, with an empty component list and a handle that
  // still resolves.
  EXPECT_TRUE(obj.components().empty());
  EXPECT_EQ(Scene::FindFirst<Recorder>(), nullptr);
  EXPECT_EQ(ObjectRef(&obj).get(), &obj);
}

class Chain : public Component {
 public:
  static constexpr const char* kTypeName = "TestChain";
  ObjectRef next;
  void OnDestroyed() override {
    // Asks for another destruction while one is being carried out; an empty ref gives null and
    // ends the chain.
    if (GameObject* n = next.get()) Scene::Destroy(*n);
    Scene::CreateObject("born-in-hook");
  }
};

TEST_F(WorldTest, DestroyAndCreateFromDestructionHook) {
  TypeRegistry::Get().Register<Chain>();
  GameObject& a = world.CreateObject("a");
  GameObject& b = world.CreateObject("b");
  a.AddComponent<Chain>()->next = &b;
  ObjectRef bRef(&b);
  // Only a is destroyed here. Its hook requests b during the frame's cleanup, and b must be gone
  // after that same frame, so the cleanup has to pick up requests and new objects that arrive
  // while it runs.
  Scene::Destroy(a);
  world.Frame(1.0f / 60);
  EXPECT_FALSE(bRef);
  EXPECT_NE(Scene::FindObject("born-in-hook"), nullptr);
}

TEST_F(WorldTest, Lookups) {
  GameObject& root = world.CreateObject("root");
  GameObject& mid = world.CreateObject("mid", &root.transform());
  GameObject& leafA = world.CreateObject("leafA", &mid.transform());
  GameObject& leafB = world.CreateObject("leafB", &root.transform());
  Recorder& onA = Add(leafA, "A");
  Recorder& onB = Add(leafB, "B");
  Recorder& onRoot = Add(root, "root");

  // The order is that of the components, not the objects: root was created first, but its Recorder
  // was added last.
  EXPECT_EQ(Scene::FindFirst<Recorder>(), &onA);  // creation order
  EXPECT_EQ(Scene::FindAll<Recorder>(), (std::vector<Recorder*>{&onA, &onB, &onRoot}));
  EXPECT_EQ(root.GetComponent<Recorder>(), &onRoot);
  EXPECT_EQ(mid.GetComponent<Recorder>(), nullptr);
  EXPECT_EQ(mid.GetComponentInChildren<Recorder>(), &onA);
  // The search upwards begins at the object itself, so leafA finds its own component, while mid,
  // which has none, goes on to root.
  EXPECT_EQ(leafA.GetComponentInParent<Recorder>(), &onA);
  EXPECT_EQ(mid.GetComponentInParent<Recorder>(), &onRoot);

  // Depth first: mid's subtree before leafB.
  root.GetComponent<Recorder>()->setEnabled(false);
  EXPECT_EQ(root.GetComponentInChildren<Recorder>(), &onRoot);  // own object, enabled or not
  mid.SetActive(false);
  // The inactive mid hides leafA's component, yet the disabled one on root is still returned: this
  // search skips inactive objects, not disabled components.
  EXPECT_EQ(root.GetComponentsInChildren<Recorder>(), (std::vector<Recorder*>{&onRoot, &onB}));
  EXPECT_EQ(mid.GetComponentInChildren<Recorder>(true), &onA);
  // Stricter than the search in children: the scene-wide one also leaves out the disabled
  // component on root, so only onB remains.
  EXPECT_EQ(Scene::FindAll<Recorder>(), (std::vector<Recorder*>{&onB}));
  EXPECT_EQ(Scene::FindObject("leafA"), nullptr);
  EXPECT_EQ(Scene::FindObject("leafB"), &leafB);
}

TEST_F(WorldTest, InstantiateDeepCopiesAndRemapsInternalReferences) {
  GameObject& outside = world.CreateObject("outside");
  GameObject& tmpl = world.CreateObject("tmpl");
  GameObject& part = world.CreateObject("part", &tmpl.transform());
  part.transform().setLocalPosition({1, 2, 3});
  part.setTag("Player");
  part.setLayer(5);
  Recorder& head = Add(tmpl, "head");
  Recorder& tail = Add(part, "tail");
  head.count = 7;
  head.other = &part;
  head.peer = &tail;
  // One reference points inside the copied tree and one outside it; the first must follow the copy
  // and the second must stay as it is.
  head.list = {ObjectRef(&part), ObjectRef(&outside)};
  tail.other = &outside;
  // Takes the whole template tree out of the scene searches, so from here on only the copies can
  // be found.
  world.MarkAsset(tmpl);
  journal().clear();

  EXPECT_EQ(Scene::FindFirst<Recorder>(), nullptr);  // templates are outside the scene

  GameObject& copy = Scene::Instantiate(tmpl, {10, 0, 0}, math::Identity());
  // The labels are already copied when the hooks run, and the whole tree is created before
  // Instantiate returns.
  EXPECT_EQ(journal(), (std::vector<std::string>{"head:created", "head:enabled", "tail:created", "tail:enabled"}));
  ASSERT_EQ(copy.transform().childCount(), 1u);
  GameObject& copiedPart = copy.transform().GetChild(0)->gameObject();
  EXPECT_EQ(copiedPart.tag(), "Player");
  EXPECT_EQ(copiedPart.layer(), 5);
  // The given position replaces that of the root, and the part keeps its local offset: (10, 0, 0)
  // + (1, 2, 3) = (11, 2, 3).
  EXPECT_EQ(copiedPart.transform().position(), Vec3(11, 2, 3));
  auto* copiedHead = copy.GetComponent<Recorder>();
  auto* copiedTail = copiedPart.GetComponent<Recorder>();
  ASSERT_NE(copiedHead, &head);
  EXPECT_EQ(copiedHead->count, 7);
  EXPECT_EQ(copiedHead->other.get(), &copiedPart);
  EXPECT_EQ(copiedHead->peer.get(), copiedTail);
  EXPECT_EQ(copiedHead->list[0].get(), &copiedPart);
  EXPECT_EQ(copiedHead->list[1].get(), &outside);
  EXPECT_EQ(copiedTail->other.get(), &outside);
  EXPECT_EQ(Scene::FindAll<Recorder>().size(), 2u);
}

TEST_F(WorldTest, TransformsComposeAndReparent) {
  GameObject& parent = world.CreateObject("parent");
  GameObject& child = world.CreateObject("child", &parent.transform());
  parent.transform().setPosition({0, 10, 0});
  parent.transform().setEulerAngles({0, 90, 0});
  parent.transform().setLocalScale({2, 2, 2});
  child.transform().setLocalPosition({0, 0, 1});
  // +Z turned 90 degrees about Y points to +X; doubled by the scale.
  const Vec3 p = child.transform().position();
  EXPECT_NEAR(p.x, 2, 1e-5);
  EXPECT_NEAR(p.y, 10, 1e-5);
  EXPECT_NEAR(p.z, 0, 1e-5);

  // With true the world pose is kept, so the scale of 2 inherited from the parent has to move into
  // the child's own local scale.
  child.transform().SetParent(nullptr, true);
  EXPECT_NEAR(glm::length(child.transform().position() - p), 0, 1e-5);
  EXPECT_NEAR(child.transform().localScale().x, 2, 1e-5);

  // With false the local values are kept, so the child's world position changes instead.
  child.transform().SetParent(&parent.transform(), false);
  EXPECT_NEAR(child.transform().localPosition().x, p.x, 1e-5);  // local values kept

  // A parent cannot become a child of its own descendant.
  parent.transform().SetParent(&child.transform());
  // The refused call leaves the parent at the top of the tree; accepting it would have made a
  // cycle that any walk up the parents never leaves.
  EXPECT_EQ(parent.transform().parent(), nullptr);
}

// Idle animators write the pose they already have every frame; such writes
// must not count as moves (physics re-syncs on any) nor dirty the subtree.
TEST_F(WorldTest, TransformWritesThatChangeNothingMarkNothing) {
  GameObject& parent = world.CreateObject("parent");
  GameObject& child = world.CreateObject("child", &parent.transform());
  parent.transform().setLocalPosition({1, 2, 3});
  parent.transform().setLocalEulerAngles({0, 30, 0});
  parent.transform().setLocalScale({2, 2, 2});
  child.transform().setLocalPosition({0, 0, 1});
  const Vec3 before = child.transform().position();

  // A process-wide counter, so the test compares it with a value read after the setup writes,
  // never with zero.
  const uint64_t edits = detail::g_transformEdits;
  parent.transform().setLocalPosition({1, 2, 3});
  // Writes back the very quaternion just read, so no conversion from angles can introduce a
  // rounding difference.
  parent.transform().setLocalRotation(parent.transform().localRotation());
  parent.transform().setLocalScale({2, 2, 2});
  child.transform().setLocalPosition({0, 0, 1});
  EXPECT_EQ(detail::g_transformEdits, edits);

  parent.transform().setLocalPosition({1, 5, 3});
  EXPECT_GT(detail::g_transformEdits, edits);
  // Only y went from 2 to 5, so the child rises by 3; a world position cached from the earlier
  // read would fail here.
  EXPECT_NEAR(child.transform().position().y, before.y + 3, 1e-5);
}

TEST(MathTest, EulerOrderAndLookRotation) {
  // Z, then X, then Y: a 90 degree X then Y turn takes +Y to +Z rotated about Y = +X... checked numerically.
  const Quat q = math::Euler({90, 90, 0});
  const Vec3 up = q * math::kUp;
  EXPECT_NEAR(up.x, 1, 1e-5);
  EXPECT_NEAR(up.y, 0, 1e-5);
  EXPECT_NEAR(up.z, 0, 1e-5);
  // X is the middle turn, and at 90 degrees Y and Z could not be told apart; at 30 the three
  // angles come back uniquely.
  const Vec3 angles = math::EulerAngles(math::Euler({30, 45, 60}));
  EXPECT_NEAR(angles.x, 30, 1e-3);
  EXPECT_NEAR(angles.y, 45, 1e-3);
  EXPECT_NEAR(angles.z, 60, 1e-3);
  const Quat look = math::LookRotation({1, 0, 0});
  const Vec3 fwd = look * math::kForward;
  EXPECT_NEAR(fwd.x, 1, 1e-5);
  EXPECT_NEAR((look * math::kUp).y, 1, 1e-5);
}

TEST_F(WorldTest, TimeAdvancesWithScale) {
  world.Frame(0.5f);
  Time::SetTimeScale(0.5f);
  world.Frame(0.5f);
  // The first frame counts in full and the second at half speed: 0.5 + 0.5 * 0.5 = 0.75, while the
  // unscaled clock reaches 1.0.
  EXPECT_FLOAT_EQ(Time::SinceStart(), 0.75f);
  EXPECT_FLOAT_EQ(Time::UnscaledSinceStart(), 1.0f);
  EXPECT_FLOAT_EQ(Time::DeltaTime(), 0.25f);
  EXPECT_EQ(Time::FrameCount(), 2);
}

// Tween callbacks are game steps: at teardown they would run into listeners
// and objects already gone. The objects' own destroy hooks still run.
TEST(WorldTeardownTest, EndsTweensWithoutCallbacksAndStillRunsDestroyHooks) {
  Recorder::Register();
  Recorder::Journal().clear();
  // Declared before the world, so it outlives the callbacks that hold a reference to it.
  std::vector<std::string> calls;
  auto world = std::make_unique<World>();
  GameObject& mover = world->CreateObject("mover");
  mover.AddComponent<Recorder>()->label = "m";
  // The tween lasts 5 s and the single frame 0.1 s, so it is still running when the world is
  // destroyed.
  Tweens::Move(mover, {0, 10, 0}, 5).OnComplete([&] { calls.push_back("complete"); }).OnKill([&] {
    calls.push_back("kill");
  });
  Tweens::To([] { return 0.0f; }, [](float) {}, 1, 5).OnKill([&] { calls.push_back("float kill"); });
  world->Frame(0.1f);
  world.reset();
  // The streamed part is evaluated only when the check fails, so front() is not called on an empty
  // vector.
  EXPECT_TRUE(calls.empty()) << calls.front();
  EXPECT_EQ(Recorder::Journal().back(), "m:destroyed");
}

// Components that cannot start (inactive object, disabled) wait outside the
// first-frame queue, and still start in creation order once they can.
TEST_F(WorldTest, ComponentsThatCannotStartWaitOutsideTheFirstFrameQueue) {
  GameObject& sleeping = world.CreateObject("sleeping");
  sleeping.SetActive(false);
  Add(sleeping, "a");
  for (int i = 0; i < 100; ++i) {
    Add(sleeping, "idle");
    // This component is enabled when created and disabled before any frame, the other way of being
    // unable to start besides an inactive object.
    Add(world.CreateObject("off"), "off").setEnabled(false);
  }
  Add(world.CreateObject("b"), "b");
  world.Frame(0.1f);
  world.Frame(0.1f);
  // Only b could start, and it has; the 201 components that cannot start must not be counted, or
  // each frame would have to pass over them.
  EXPECT_EQ(world.PendingFirstFrameCount(), 0u);

  journal().clear();
  Add(world.CreateObject("c"), "c");
  // Also wakes the 100 "idle" components, so their entries are filtered out below to leave just
  // the order of a and c.
  sleeping.SetActive(true);  // a was created long before c
  world.Frame(0.1f);
  std::vector<std::string> firsts;
  for (const std::string& entry : journal())
    if (entry.ends_with(":first") && !entry.starts_with("idle")) firsts.push_back(entry);
  EXPECT_EQ(firsts, (std::vector<std::string>{"a:first", "c:first"}));
  // Each of the two takes its first step and exactly one frame step within the same frame.
  EXPECT_TRUE(std::count(journal().begin(), journal().end(), "a:frame") == 1 &&
              std::count(journal().begin(), journal().end(), "c:frame") == 1);

  // Disabled before its first frame: it starts when enabled again.
  journal().clear();
  Recorder& d = Add(world.CreateObject("d"), "d");
  d.setEnabled(false);
  world.Frame(0.1f);
  EXPECT_EQ(std::count(journal().begin(), journal().end(), "d:first"), 0);
  d.setEnabled(true);
  world.Frame(0.1f);
  EXPECT_EQ(std::count(journal().begin(), journal().end(), "d:first"), 1);
}

TEST_F(WorldTest, CallsOperationsByName) {
  GameObject& obj = world.CreateObject("obj");
  Recorder& r = Add(obj, "r");
  EXPECT_TRUE(r.Call("Add", 3));
  EXPECT_EQ(r.count, 3);
  // An unknown name is reported by the return value and is not an error that stops the caller.
  EXPECT_FALSE(r.Call("NoSuchOperation"));
  // The result is the number of components that took the message, here the single Recorder.
  EXPECT_EQ(obj.SendMessage("Ping"), 1);
  EXPECT_EQ(journal().back(), "r:ping");
}

}  // namespace
}  // namespace th
