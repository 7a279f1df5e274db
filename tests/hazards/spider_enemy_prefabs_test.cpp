/*
 * Loads the shipped spider, snake, enemy and finger prefabs beside the shipped climber, and checks
 * that their data and the game code fit together. Load writes a small scene and a build list into
 * a temporary assets folder and loads them through the real JSON source; a test then steps frames,
 * casts tap rays or calls the hazards, and reads the outcome from the live objects. Load has to
 * succeed before the climber pointer or the tap helper is used. Two tests instead expect loading
 * to fail and look for the reported field.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "climber/Climber.h"
#include "engine/files/JsonSceneSource.h"
#include "engine/services/LogCapture.h"
#include "hazards/Enemy.h"
#include "hazards/Spider.h"
#include "hazards/SpiderController.h"
#include "hazards/SpiderEnemyFixture.h"
#include "platform/Animator.h"
#include "platform/Assets.h"
#include "platform/Collider.h"
#include "platform/MeshCollider.h"
#include "platform/Physics.h"
#include "platform/Puppet.h"
#include "platform/Rigidbody.h"
#include "platform/Scene.h"
#include "support/ShippedAssetsFixture.h"
#include "support/TestTempDir.h"
#include "throwing/ThrowerController.h"
#include "ui/FingerTutorial.h"

namespace th::test {
namespace {

using TavloGames::ThrowerController;

// The shipped hazard prefabs with the shipped climber in a small scene of our
// own: the real assets are linked into a temporary assets folder.
class SpiderEnemyPrefabTest : public ShippedAssetsFixture {
 protected:
  static constexpr float kDt = 1.0f / 60;

  // The climber hangs at x = 0 with its hands near y = 1.9; `hazards` are
  // more scene entries.
  bool Load(const std::string& hazards) {
    // The extra entries are pasted in straight after the climber's closing brace, so the text in
    // hazards has to begin with a comma or the JSON will not parse.
    WriteWholeFile(assets / "scenes/test.json", R"({"objects": [
      {"id": "game", "name": "GameManager", "components": [{"type": "GameManager"}]},
      {"id": "thrower", "prefab": "prefabs/thrower.json"},
      {"id": "camera", "name": "Main Camera", "tag": "MainCamera", "transform": {"position": [0, 2, -10]},
       "components": [{"type": "Camera"}]},
      {"id": "climber", "prefab": "prefabs/climber.json", "transform": {"position": [0, 1.45, -0.22]}})" +
                                                    hazards + R"(
    ]})");
    // The list names one scene, which is why index 0 is loaded below.
    WriteWholeFile(assets / "build.json", R"({"scenes": ["scenes/test.json"]})");
    // False covers a bad build list, a scene that fails to load and a scene without a climber, so
    // tests that expect failure also check the log for the cause.
    if (!source.LoadBuildList()) return false;
    world.SetSceneSource(&source);
    if (!world.LoadSceneNow(0)) return false;
    climber = Scene::FindFirst<Climber>();
    return climber != nullptr;
  }
  // Steps the world until done() holds and returns the seconds that took: 0 if it held already, -1
  // if the limit ran out. A check that the time is above 0.5 therefore also fails on a timeout.
  template <class F>
  float RunUntil(F done, float limit) {
    float t = 0;
    while (!done() && t < limit) {
      world.Frame(kDt);
      t += kDt;
    }
    // The condition is asked again rather than the clock, so success on the very last frame still
    // counts. It must be safe to call repeatedly.
    return done() ? t : -1;
  }
  // What a tap from the camera toward `point` would hit.
  Collider* TapHit(Vec3 point) {
    // The ray starts at the camera's depth but at the point's own x and y, so it runs straight
    // into the wall and does not slant from the camera's position.
    const Vec3 from(point.x, point.y, -10);
    RaycastHit hit;
    // Using the thrower's own layer mask makes the ray skip what a real tap skips. The thrower
    // instance comes from the scene, so this works only after Load.
    if (!Physics::Raycast(from, point - from, hit, 100, ThrowerController::Instance->rayLayerMask)) return nullptr;
    return hit.collider.get();
  }
  // Gives the first match, or null if no spider has that name.
  Spider* SpiderNamed(const std::string& name) {
    for (Spider* s : Scene::FindAll<Spider>())
      if (s->gameObject().name() == name) return s;
    return nullptr;
  }

  JsonSceneSource source{assets.path()};
  // Starts capturing before Load runs, so messages from loading are kept as well as those from
  // later frames.
  LogCapture log;
  // Null until Load finds the climber in the new scene.
  Climber* climber = nullptr;
};

// The snakes hang under a controller of their own, apart from the spider group's, so one set can
// be triggered while the other stays still.
const char* kGroupAndSnakes = R"(,
  {"id": "spiders", "prefab": "prefabs/spider_group.json", "transform": {"position": [-1.5, 0.8, -0.1]}},
  {"id": "snakes", "name": "Snakes", "components": [{"type": "SpiderController"}]},
  {"id": "snake", "prefab": "prefabs/snake.json", "parent": "snakes", "transform": {"position": [1.5, 4, -0.1]}},
  {"id": "runner", "prefab": "prefabs/snake_runner.json", "parent": "snakes", "transform": {"position": [2, 5, -0.1]}})";

TEST_F(SpiderEnemyPrefabTest, SpidersAndSnakesLoadReadyToCrawl) {
  ASSERT_TRUE(Load(kGroupAndSnakes)) << ::testing::PrintToString(log.errors());
  Frames(2);
  // Looked at after two frames, so errors from the first updates count along with those from
  // loading.
  EXPECT_TRUE(log.errors().empty()) << ::testing::PrintToString(log.errors());
  std::vector<Spider*> all = Scene::FindAll<Spider>();
  // Two spiders from the group prefab and the two snakes.
  ASSERT_EQ(all.size(), 4u);
  for (Spider* s : all) {
    GameObject& obj = s->gameObject();
    SCOPED_TRACE(obj.name());
    EXPECT_TRUE(obj.CompareTag("Spider"));
    ASSERT_NE(obj.GetComponent<Collider>(), nullptr);
    ASSERT_NE(obj.GetComponent<Rigidbody>(), nullptr);
    // Kinematic bodies are not pulled by gravity, which keeps the spiders on the wall.
    EXPECT_TRUE(obj.GetComponent<Rigidbody>()->isKinematic());
    Animator* anim = obj.GetComponentInChildren<Animator>();
    ASSERT_NE(anim, nullptr);
    EXPECT_TRUE(anim->valid());
    EXPECT_TRUE(anim->HasParameter("Run"));
    EXPECT_TRUE(anim->HasParameter("Punch"));
    ASSERT_TRUE(s->itemPlaceTransform);
    // The place for the item has to be within the spider's own hierarchy, or it would not move
    // along with it.
    EXPECT_TRUE(s->itemPlaceTransform->transform().IsChildOf(obj.transform()));
    EXPECT_NE(obj.GetComponentInParent<SpiderController>(), nullptr);
    // Placed facing up the wall with its back toward the viewer.
    EXPECT_GT(glm::dot(obj.transform().up(), Vec3(0, 0, -1)), 0.99f);
    // Both vectors have length one, so a product above 0.99 allows about 8 degrees of tilt.
    EXPECT_GT(glm::dot(obj.transform().forward(), Vec3(0, 1, 0)), 0.99f);
    // A tap on it hits the spider itself.
    Collider* hit = TapHit(obj.transform().position());
    ASSERT_NE(hit, nullptr);
    // Compared by address: a collider on a child, on the wall or on a neighbour would not do.
    EXPECT_EQ(&hit->gameObject(), &obj);
  }
  Spider* snake = SpiderNamed("Snake");
  Spider* runner = SpiderNamed("Running Snake");
  ASSERT_TRUE(snake && runner);
  // Both are snakes; the second flag is what tells the running one apart.
  EXPECT_TRUE(snake->IsSnake && !snake->IsJustMoveSnake);
  EXPECT_FLOAT_EQ(snake->speed, 0.22f);
  EXPECT_TRUE(runner->IsSnake && runner->IsJustMoveSnake);
}

TEST_F(SpiderEnemyPrefabTest, TriggeredGroupCatchesTheClimbersHand) {
  ASSERT_TRUE(Load(kGroupAndSnakes)) << ::testing::PrintToString(log.errors());
  Frames(2);
  auto* group = Scene::FindObject("Spider Group")->GetComponent<SpiderController>();
  ASSERT_NE(group, nullptr);
  // Called by name, so the string and the method must stay in step.
  ASSERT_TRUE(group->Call("Triggered"));
  const float t = RunUntil([&] { return climber->IsDead; }, 15);
  // The lower bound rules out a climber that died at once because something overlapped it from the
  // start.
  EXPECT_GT(t, 0.5f) << "caught the hand, in " << t << " s";
  std::printf("[ spiders ] the group caught the hand in %.2f s\n", t);
  for (Spider* s : Scene::FindAll<Spider>()) {
    // Leaves out the snakes, which belong to the other controller and are checked below.
    if (!s->gameObject().transform().IsChildOf(group->transform())) continue;
    EXPECT_FALSE(s->gameObject().GetComponent<Animator>()->GetBool("Run"));
  }
  // The snakes' group was never triggered.
  EXPECT_FALSE(SpiderNamed("Snake")->gameObject().GetComponentInChildren<Animator>()->GetBool("Run"));
}

// The snake starts 2.5 to the right at y = 1.45, the height the climber is placed at, so running
// across the wall brings it to the climber. The run ends with the climber's death.
TEST_F(SpiderEnemyPrefabTest, RunningSnakeCrossesTheWallPastTheClimber) {
  ASSERT_TRUE(Load(R"(,
    {"id": "snakes", "name": "Snakes", "components": [{"type": "SpiderController"}]},
    {"id": "runner", "prefab": "prefabs/snake_runner.json", "parent": "snakes", "transform": {"position": [2.5, 1.45, -0.12]}})"))
      << ::testing::PrintToString(log.errors());
  Frames(2);
  Scene::FindObject("Snakes")->GetComponent<SpiderController>()->Triggered();
  const float t = RunUntil([&] { return climber->IsDead; }, 8);
  EXPECT_GT(t, 0.5f);
  std::printf("[ spiders ] the running snake reached the climber in %.2f s\n", t);
}

// The override empties a required reference. Loading must fail as a whole, and the message has to
// name both the component and the field so that the faulty entry can be found.
TEST_F(SpiderEnemyPrefabTest, MissingItemPlaceIsReportedByTheLoader) {
  EXPECT_FALSE(Load(R"(,
    {"id": "spiders", "prefab": "prefabs/spider_group.json",
     "overrides": {"spider1": {"components": {"Spider": {"fields": {"itemPlaceTransform": null}}}}}})"));
  EXPECT_TRUE(log.ContainsError("component Spider: field 'itemPlaceTransform'"))
      << ::testing::PrintToString(log.errors());
}

// ---- the stick enemy ----

const char* kEnemyAt = R"(,
  {"id": "enemy", "prefab": "prefabs/enemy.json", "transform": {"position": [1.6, 2.2, -0.25]}})";

TEST_F(SpiderEnemyPrefabTest, EnemyLoadsWithItsRagdollFoundFromEveryBody) {
  ASSERT_TRUE(Load(kEnemyAt)) << ::testing::PrintToString(log.errors());
  Frames(3);
  EXPECT_TRUE(log.errors().empty()) << ::testing::PrintToString(log.errors());
  Enemy* enemy = Scene::FindFirst<Enemy>();
  ASSERT_NE(enemy, nullptr);
  Animator* anim = enemy->gameObject().GetComponent<Animator>();
  ASSERT_NE(anim, nullptr);
  EXPECT_TRUE(anim->valid());
  // The enemy stands to the right with no override, so it uses the default side and guards in the
  // matching state.
  EXPECT_FALSE(anim->GetBool("Left"));
  EXPECT_TRUE(anim->IsInState("GuardRight"));
  int enemyBodies = 0;
  for (Puppet* p : Scene::FindAll<Puppet>()) {
    // Puppets of other characters are passed over, so they cannot add to the count of bodies.
    if (!p->gameObject().CompareTag("Enemy")) continue;
    EXPECT_EQ(p->mode(), PuppetMode::Kinematic);
    // Only direct children are looked at; a body moved deeper into the hierarchy would drop out of
    // the count.
    for (Transform* child : p->transform().children()) {
      if (!child->gameObject().GetComponent<Rigidbody>()) continue;
      ++enemyBodies;
      EXPECT_TRUE(child->gameObject().CompareTag("Enemy")) << child->gameObject().name();
      // Whichever body is hit, the lookup has to lead back to the same enemy.
      EXPECT_EQ(ThrowerController::FindEnemy(child->gameObject()), enemy) << child->gameObject().name();
    }
  }
  // Without the count, the checks in the loops would pass even if no puppet or body had been
  // found.
  EXPECT_EQ(enemyBodies, 11);
  // A tap on its chest hits its ragdoll, not a hit zone.
  Collider* hit = TapHit(enemy->HeadTransform->transform().position() + Vec3(0, -0.35f, 0));
  ASSERT_NE(hit, nullptr);
  EXPECT_TRUE(hit->gameObject().CompareTag("Enemy")) << hit->gameObject().name();
}

// One set up for each side: on the right of the climber (left false) and on its left.
const char* kEnemyPair = R"(,
  {"id": "right", "prefab": "prefabs/enemy.json", "transform": {"position": [1.6, 2.2, -0.25]}},
  {"id": "left", "prefab": "prefabs/enemy.json", "transform": {"position": [-1.6, 2.2, -0.25]},
   "overrides": {"enemy": {"components": {"Enemy": {"fields": {"left": true}}}}}})";

// The parts swap as a set: a left enemy has its right stick, left block and right scanner active,
// and a right enemy has the other three. Comparing each with the flag, or its opposite, checks
// both the active and the inactive half.
TEST_F(SpiderEnemyPrefabTest, SideSetUpFollowsTheLeftField) {
  ASSERT_TRUE(Load(kEnemyPair)) << ::testing::PrintToString(log.errors());
  Frames(2);
  std::vector<Enemy*> enemies = Scene::FindAll<Enemy>();
  ASSERT_EQ(enemies.size(), 2u);
  for (Enemy* e : enemies) {
    const bool left = e->left;
    SCOPED_TRACE(left ? "left" : "right");
    // Ties the flag to the placement, so an override that did not take effect is noticed here
    // first.
    EXPECT_EQ(left, e->transform().position().x < 0);
    EXPECT_EQ(EnemyTestAccess::RightStick(*e)->activeSelf(), left);
    EXPECT_EQ(EnemyTestAccess::LeftBlock(*e)->activeSelf(), left);
    EXPECT_EQ(e->rightScanner->activeSelf(), left);
    EXPECT_EQ(EnemyTestAccess::LeftStick(*e)->activeSelf(), !left);
    EXPECT_EQ(EnemyTestAccess::RightBlock(*e)->activeSelf(), !left);
    EXPECT_EQ(e->leftScanner->activeSelf(), !left);
    // The live scanner faces the middle of the wall, where the climber passes.
    GameObject& scanner = left ? *e->rightScanner : *e->leftScanner;
    // Compares distances from x = 0, so the same check serves both sides: the scanner must be
    // nearer the middle than its enemy at 1.6.
    EXPECT_LT(std::abs(scanner.transform().position().x), std::abs(e->transform().position().x));
    EXPECT_TRUE(e->gameObject().GetComponent<Animator>()->IsInState(left ? "GuardLeft" : "GuardRight"));
  }
}

TEST_F(SpiderEnemyPrefabTest, ClimberMovedIntoAScannerDiesUnlessItsEnemyIsDead) {
  ASSERT_TRUE(Load(kEnemyPair)) << ::testing::PrintToString(log.errors());
  Frames(3);
  for (Enemy* e : Scene::FindAll<Enemy>())
    if (e->left) e->Die();
  // The scanners reach 0.35 to 1.25 from the middle, 0.4 to 1.9 above the enemies' feet.
  Transform& root = climber->transform().parent()->root();
  // The outermost transform is moved so that the climber's whole hierarchy goes along, and both
  // moves start from this saved place.
  const Vec3 home = root.position();
  // The dead enemy's side comes first, because a climber that has died could no longer show that
  // this side is harmless. An x of 0.8 is halfway between 0.35 and 1.25.
  root.setPosition(home + Vec3(-0.8f, 1.5f, 0));
  Frames(10);
  EXPECT_FALSE(climber->IsDead) << "the dead enemy's scanner";
  root.setPosition(home + Vec3(0.8f, 1.5f, 0));
  Frames(10);
  EXPECT_TRUE(climber->IsDead) << "the live enemy's scanner";
}

TEST_F(SpiderEnemyPrefabTest, DeadEnemyFallsOutOfTheWall) {
  ASSERT_TRUE(Load(kEnemyAt)) << ::testing::PrintToString(log.errors());
  Frames(3);
  Enemy* enemy = Scene::FindFirst<Enemy>();
  // The chest is looked up before Die so that its position can be compared with the one a second
  // later.
  Transform* chestAt = EnemyTestAccess::puppet(*enemy)->transform().Find("Chest Body");
  ASSERT_NE(chestAt, nullptr);
  GameObject* chest = &chestAt->gameObject();
  const Vec3 before = chest->transform().position();
  enemy->Die();
  // No frame has run since Die, so these parts must be out of the scene at once. The stick is
  // different: its object stays and only its collider is switched off.
  EXPECT_FALSE(Scene::FindObject("Left Scanner"));
  EXPECT_FALSE(Scene::FindObject("Body Zone"));
  EXPECT_FALSE(Scene::FindObject("Left Stick")->GetComponent<MeshCollider>()->enabled());
  Frames(60);
  const Vec3 after = chest->transform().position();
  // The viewer is on the negative z side, so moving outward makes z smaller.
  EXPECT_LT(after.z, before.z - 0.5f) << "pushed toward the viewer";
  EXPECT_LT(after.y, before.y - 0.3f) << "and falling";
}

// Same pattern as the spider's missing item place, for the body that the enemy's death pushes.
TEST_F(SpiderEnemyPrefabTest, MissingPushedBodyIsReportedByTheLoader) {
  EXPECT_FALSE(Load(R"(,
    {"id": "enemy", "prefab": "prefabs/enemy.json",
     "overrides": {"enemy": {"components": {"Enemy": {"fields": {"m_RigidBody": null}}}}}})"));
  EXPECT_TRUE(log.ContainsError("component Enemy: field 'm_RigidBody'")) << ::testing::PrintToString(log.errors());
}

// ---- the finger ----

TEST_F(SpiderEnemyPrefabTest, FingerHintsLoadForEachKind) {
  // One hint has no flag set, one is tied to the enemy and one to a spider. The references are
  // paths: the id of the scene entry, then the id of the object inside that prefab, as in
  // "spiders/spider1".
  ASSERT_TRUE(Load(std::string(kGroupAndSnakes) + kEnemyAt + R"(,
    {"id": "climbHint", "prefab": "prefabs/finger_tutorial.json", "name": "Climb Hint",
     "transform": {"position": [0.4, 3.5, -0.5]}},
    {"id": "enemyHint", "prefab": "prefabs/finger_tutorial.json", "name": "Enemy Hint",
     "transform": {"position": [1.6, 3.4, -0.6]},
     "overrides": {"finger": {"components": {"FingerTutorial": {"fields": {"useTut2": true, "enemy": "enemy/enemy"}}}}}},
    {"id": "spiderHint", "prefab": "prefabs/finger_tutorial.json", "name": "Spider Hint",
     "transform": {"position": [-2.0, 1.1, -0.5]},
     "overrides": {"finger": {"components": {"FingerTutorial": {"fields": {"useTut3": true, "spider": "spiders/spider1"}}}}}})"))
      << ::testing::PrintToString(log.errors());
  Frames(3);
  EXPECT_TRUE(log.errors().empty()) << ::testing::PrintToString(log.errors());
  for (const char* name : {"Climb Hint", "Enemy Hint", "Spider Hint"}) {
    GameObject* hint = Scene::FindObject(name);
    ASSERT_NE(hint, nullptr) << name;
    Animator* anim = hint->GetComponent<Animator>();
    ASSERT_NE(anim, nullptr);
    EXPECT_TRUE(anim->valid());
  }
  // Both events happen in one run on purpose for the checks: the enemy's death may remove only the
  // enemy's hint, while the spider's hint has to stay and move.
  Scene::FindFirst<Enemy>()->Die();
  Scene::FindObject("Spider Group")->GetComponent<SpiderController>()->Triggered();
  Frames(30);
  EXPECT_EQ(Scene::FindObject("Enemy Hint"), nullptr);
  GameObject* spiderHint = Scene::FindObject("Spider Hint");
  ASSERT_NE(spiderHint, nullptr);
  // The hint was placed at x = -2.0 and the hand is near 0, so any following shows as a larger x.
  EXPECT_GT(spiderHint->transform().position().x, -2.0f) << "it trails its spider toward the hand";
  // Freeing the spider's body ends the hint tied to it within one frame. The climb hint, bound to
  // neither target, must outlast both.
  SpiderNamed("Spider 1")->EnableRigid();
  Frames(1);
  EXPECT_EQ(Scene::FindObject("Spider Hint"), nullptr);
  EXPECT_NE(Scene::FindObject("Climb Hint"), nullptr);
}

}  // namespace
}  // namespace th::test
