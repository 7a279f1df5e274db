/*
 * Tests how an enemy is set up for its side, how it dies and how its hit zone kills the climber.
 * MakeEnemy builds a full enemy; the tests then call Die, Kill or the named ragdoll operations, or
 * bring a tagged body to the zone and let the physics report the touch. Die sets a flag after
 * which neither Kill nor the zone harms the climber, and it starts a delayed push on the ragdoll's
 * body.
 */
#include <gtest/gtest.h>

#include <string>

#include "hazards/SpiderEnemyFixture.h"
#include "platform/Time.h"

namespace th::test {
namespace {

class EnemyTest : public SpiderEnemyFixture {
 protected:
  // Something tagged `tag` that the physics reports to the hit zone.
  GameObject& Toucher(const std::string& tag, Vec3 at, bool dynamic) {
    GameObject& obj = world.CreateObject("Toucher");
    obj.setTag(tag);
    obj.transform().setPosition(at);
    auto* body = obj.AddComponent<Rigidbody>();
    // A kinematic toucher stays where the test puts it; a dynamic one falls under gravity.
    body->setKinematic(!dynamic);
    obj.AddComponent<SphereCollider>()->setRadius(0.1f);
    return obj;
  }
  static bool Active(const GameObject* obj) { return obj->activeSelf(); }
};

// ---- side set-up ----

class EnemySideTest : public EnemyTest, public ::testing::WithParamInterface<bool> {};

TEST_P(EnemySideTest, CreationSwitchesOnTheSidesStickBlockAndScanner) {
  const bool left = GetParam();
  // The sides are mixed: `left` switches on the right stick, the left block and the right scanner,
  // and switches off their counterparts.
  EnemyParts p = MakeEnemy(left);
  EXPECT_EQ(p.enemy->gameObject().GetComponent<Animator>()->GetBool("Left"), left);
  EXPECT_EQ(Active(p.rightStick), left);
  EXPECT_EQ(Active(p.leftBlock), left);
  EXPECT_EQ(Active(p.rightScanner), left);
  EXPECT_EQ(Active(p.leftStick), !left);
  EXPECT_EQ(Active(p.rightBlock), !left);
  EXPECT_EQ(Active(p.leftScanner), !left);
}

INSTANTIATE_TEST_SUITE_P(Sides, EnemySideTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Left" : "Right"; });

TEST_F(EnemyTest, FirstFrameSetsTheRagdollAliveAndKinematic) {
  EnemyParts p = MakeEnemy(false);
  // Starts from the opposite mode and state, so the first frame has to change both.
  p.puppet->setMode(PuppetMode::Active);
  p.puppet->setState(PuppetState::Dead);
  Frames(1);
  EXPECT_EQ(p.puppet->mode(), PuppetMode::Kinematic);
  EXPECT_EQ(p.puppet->state(), PuppetState::Alive);
}

// ---- death ----

TEST_F(EnemyTest, DieSwitchesEverythingOffAndPushesTheBodyAfterFifteenHundredths) {
  EnemyParts p = MakeEnemy(true);
  // Lets the first frame's set-up pass; it sets the ragdoll alive and kinematic and could
  // otherwise undo what Die does.
  Frames(2);
  p.enemy->Die();
  for (GameObject* o : p.offObjects) EXPECT_FALSE(Active(o)) << o->name();
  EXPECT_FALSE(Active(p.leftScanner));
  EXPECT_FALSE(Active(p.rightScanner));
  // Both colliders must go off, including that of the left stick, which is inactive on this side.
  for (GameObject* stick : {p.leftStick, p.rightStick}) {
    auto* collider = stick->GetComponent<MeshCollider>();
    EXPECT_TRUE(collider->isTrigger()) << stick->name();
    EXPECT_FALSE(collider->enabled()) << stick->name();
  }
  EXPECT_TRUE(Active(p.rightStick));  // the stick stays in its hand
  EXPECT_TRUE(p.enemy->dead);
  EXPECT_EQ(p.puppet->mode(), PuppetMode::Active);
  EXPECT_EQ(p.puppet->state(), PuppetState::Dead);

  // Mass 2, Force 100: each push is -50 m/s out of the wall.
  Frames(8);  // 0.133 s
  EXPECT_FLOAT_EQ(p.pushed->velocity().z, 0);
  // Nine frames would be exactly the 0.15 s delay, where rounding could decide the result, so the
  // checks stand at eight and ten.
  Frames(2);  // 0.167 s
  EXPECT_NEAR(p.pushed->velocity().z, -50, 1e-3f);

  // Another hit repeats it all, with a second push 0.15 s after it.
  Frames(20);
  // Die does not return early for a dead enemy. Nothing slows the body between the pushes, so -50
  // and -50 add up to -100.
  p.enemy->Die();
  Frames(8);
  EXPECT_NEAR(p.pushed->velocity().z, -50, 1e-3f);
  Frames(2);
  EXPECT_NEAR(p.pushed->velocity().z, -100, 1e-3f);
  EXPECT_FALSE(Active(p.leftScanner));
  EXPECT_TRUE(p.enemy->dead);
}

TEST_F(EnemyTest, StickWithoutAMeshColliderIsLeftAlone) {
  EnemyParts p = MakeEnemy(false);
  GameObject& plain = world.CreateObject("Plain Stick", &p.enemy->transform());
  auto* box = plain.AddComponent<BoxCollider>();
  // Swapped in after creation. Die must pass over a stick with no mesh collider and still reach
  // the right one.
  EnemyTestAccess::LeftStick(*p.enemy) = &plain;
  p.enemy->Die();
  EXPECT_TRUE(box->enabled());
  EXPECT_FALSE(box->isTrigger());
  EXPECT_FALSE(p.rightStick->GetComponent<MeshCollider>()->enabled());
}

TEST_F(EnemyTest, DeadEnemyNoLongerKills) {
  EnemyParts p = MakeEnemy(false);
  p.enemy->Die();
  p.enemy->Kill();
  Frames(5);
  EXPECT_FALSE(climber->IsDead);
}

TEST_F(EnemyTest, RagdollSwitchesByNameLeaveTheDeadFlagAlone) {
  EnemyParts p = MakeEnemy(false);
  Frames(1);
  ASSERT_TRUE(p.enemy->Call("OnRagdoll"));
  EXPECT_EQ(p.puppet->mode(), PuppetMode::Active);
  EXPECT_EQ(p.puppet->state(), PuppetState::Dead);
  EXPECT_FALSE(p.enemy->dead);
  // The push belongs to the ragdoll switch and not to Die alone: 100 / 2 gives the same -50 here.
  Frames(10);
  EXPECT_NEAR(p.pushed->velocity().z, -50, 1e-3f);
  ASSERT_TRUE(p.enemy->Call("OffRagdoll"));
  EXPECT_EQ(p.puppet->mode(), PuppetMode::Kinematic);
  EXPECT_EQ(p.puppet->state(), PuppetState::Alive);
  // Still alive: its zone kills.
  p.enemy->Kill();
  EXPECT_TRUE(climber->IsDead);
}

// ---- hit zones ----

struct HitZoneCase {
  const char* name;
  const char* tag;
  bool kills;
};

class HitZoneTagTest : public EnemyTest, public ::testing::WithParamInterface<HitZoneCase> {};

TEST_P(HitZoneTagTest, OnlyTheExactPlayerTagKills) {
  const HitZoneCase& c = GetParam();
  EnemyParts p = MakeEnemy(false);
  // Starts far below the zone, which spans y 1.2 to 2.8, so the later move is a real entry for the
  // physics to report.
  GameObject& toucher = Toucher(c.tag, {0, -3, -0.1f}, false);
  Frames(3);
  toucher.transform().setPosition(p.zone->transform().position());
  Frames(3);
  EXPECT_EQ(climber->IsDead, c.kills);
}

INSTANTIATE_TEST_SUITE_P(
    Tags, HitZoneTagTest,
    ::testing::Values(HitZoneCase{"Player", "Player", true}, HitZoneCase{"ContainsPlayer", "PlayerBody", false},
                      HitZoneCase{"LowerCase", "player", false}, HitZoneCase{"Enemy", "Enemy", false},
                      HitZoneCase{"Untagged", "Untagged", false}),
    [](const ::testing::TestParamInfo<HitZoneCase>& info) { return std::string(info.param.name); });

TEST_F(EnemyTest, ContactWithASolidHitZoneKillsToo) {
  EnemyParts p = MakeEnemy(false);
  p.zone->GetComponent<BoxCollider>()->setTrigger(false);
  // Falls onto the top of the zone, 0.8 above its centre.
  Toucher("Player", p.zone->transform().position() + Vec3(0, 1.2f, 0), true);
  // The sphere's underside starts 0.3 above the zone's top. Under normal gravity that takes about
  // 0.25 s, hence the lower bound of 0.2; the limit of 2 s ends the loop if no contact comes.
  float t = 0;
  while (!climber->IsDead && t < 2) {
    world.Frame(kDt);
    t += kDt;
  }
  EXPECT_TRUE(climber->IsDead);
  EXPECT_GT(t, 0.2f);  // not before it got there
}

TEST_F(EnemyTest, DeadEnemysHitZoneLetsTheClimberThrough) {
  EnemyParts p = MakeEnemy(false);
  GameObject& toucher = Toucher("Player", {0, -3, -0.1f}, false);
  Frames(3);
  p.enemy->Die();
  toucher.transform().setPosition(p.zone->transform().position());
  Frames(3);
  EXPECT_FALSE(climber->IsDead);
}

}  // namespace
}  // namespace th::test
