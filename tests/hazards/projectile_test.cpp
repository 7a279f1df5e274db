/*
 * Follows a falling hazard from creation to kill: one of four objects is shown at random, the body
 * hangs kinematic until Send, then falls with a spin and a warning marker, and a touch by
 * something tagged as a player kills the climber. Tests build the projectile through the fixture,
 * then call it directly or step frames. Where a random result matters, the test seeds the
 * generator, makes the expected draws itself, and seeds again before the code under test runs, so
 * the order and number of draws are checked too. The zone tests follow the path from a trigger box
 * through its binding to Send.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "hazards/HazardFixture.h"
#include "platform/Random.h"
#include "platform/Scene.h"

namespace th::test {
namespace {

// The level must stand before a projectile is built, so it is made in SetUp. Both helpers return
// raw pointers that are good only while the projectile lives.
class ProjectileTest : public HazardFixture {
 protected:
  void SetUp() override { BuildLevel(); }
  Rigidbody* Body(const ProjectileParts& p) const { return StoneProjectileTestAccess::body(*p.projectile); }
  OffscreenIndicator* Indicator(const ProjectileParts& p) const {
    return StoneProjectileTestAccess::indicator(*p.projectile);
  }
};

// ---- creation: object, drag and size by difficulty ----

class ProjectileByDifficulty : public ProjectileTest, public ::testing::WithParamInterface<ProjectileDifficulty> {};

TEST_P(ProjectileByDifficulty, PicksAnyObjectAndDrawsItsDragAndSize) {
  const ProjectileDifficulty d = GetParam();
  const ProjectileRange row = ProjectileTable(d);
  std::set<int> picks;
  // The seeds are fixed, so the set of picks is the same on each run, and sixteen of them are
  // enough for all four objects to turn up.
  for (uint64_t seed = 1; seed <= 16; ++seed) {
    // The same draws, in the order creation makes them: the object, then the drag.
    Random::Seed(seed);
    // The upper bound is left out for integers: the result is 0 to 3 and can index the four
    // objects.
    const int pick = Random::Range(0, 4);
    const float drag = Random::Range(row.minDrag, row.maxDrag);
    // Seeding again rewinds the generator, so BuildProjectile gets the two values just drawn.
    Random::Seed(seed);
    ProjectileParts p = BuildProjectile({5, 20, -0.4f}, d, ProjectileObjets::Mace);

    SCOPED_TRACE("seed " + std::to_string(seed));
    EXPECT_EQ(static_cast<int>(p.projectile->SelectedObject), pick);
    EXPECT_EQ(p.projectile->GetObject(), p.objects[static_cast<size_t>(pick)]);
    for (size_t i = 0; i < p.objects.size(); ++i) {
      const bool shown = static_cast<int>(i) == pick;
      EXPECT_EQ(p.objects[i]->activeSelf(), shown) << p.objects[i]->name();
      // Only the shown object takes the difficulty's scale; the hidden ones must keep the plain
      // model scale.
      const Vec3 expected = shown ? kModelScale * row.scale : kModelScale;
      EXPECT_NEAR(glm::length(p.objects[i]->transform().localScale() - expected), 0, 1e-5f) << p.objects[i]->name();
    }
    EXPECT_FLOAT_EQ(Body(p)->drag(), drag);
    EXPECT_GE(Body(p)->drag(), row.minDrag);
    EXPECT_LE(Body(p)->drag(), row.maxDrag);
    EXPECT_TRUE(Body(p)->isKinematic()) << "it hangs until released";
    EXPECT_FALSE(p.warning->activeSelf()) << "the warning is off until release";
    picks.insert(pick);
    // Removed at once, because this loop steps no frame and the next projectile is built at the
    // same place.
    world.DestroyImmediate(*p.root);
  }
  EXPECT_EQ(picks.size(), 4u) << "the level's pick (the mace) is always replaced by a random one";
}

std::string ProjectileDifficultyName(const ::testing::TestParamInfo<ProjectileDifficulty>& info) {
  static const char* const names[] = {"Easy1", "Easy2", "Normal1", "Normal2", "Hard1"};
  // The enum value is the index, so the names must stay in the enum's order, and a new difficulty
  // needs its own entry before it is added to the suite.
  return names[static_cast<int>(info.param)];
}
INSTANTIATE_TEST_SUITE_P(Table, ProjectileByDifficulty,
                         ::testing::Values(ProjectileDifficulty::Easy1, ProjectileDifficulty::Easy2,
                                           ProjectileDifficulty::Normal1, ProjectileDifficulty::Normal2,
                                           ProjectileDifficulty::Hard1),
                         ProjectileDifficultyName);

// ---- release ----

TEST_F(ProjectileTest, SendReleasesWithAFreshDragAndASpinAboutYAndZ) {
  ProjectileParts p = BuildProjectile({5, 30, -0.4f}, ProjectileDifficulty::Easy1);
  const ProjectileRange row = ProjectileTable(ProjectileDifficulty::Easy1);
  Random::Seed(77);
  // Send must draw in this order: the drag, then the spin about Y, then the spin about Z. An extra
  // draw in between would shift the later values and fail the checks below.
  const float drag = Random::Range(row.minDrag, row.maxDrag);
  const int a = Random::Range(-360, 360);
  const int b = Random::Range(-360, 360);
  Random::Seed(77);
  p.projectile->Send();

  EXPECT_FALSE(Body(p)->isKinematic());
  // The drag drawn at creation no longer counts once Send has run.
  EXPECT_FLOAT_EQ(Body(p)->drag(), drag) << "the drag in force while falling is the second draw";
  OffscreenIndicator* indicator = Indicator(p);
  ASSERT_NE(indicator, nullptr);
  EXPECT_TRUE(p.warning->activeSelf());
  EXPECT_EQ(indicator->descriptionText, "");
  EXPECT_FLOAT_EQ(indicator->displayRange, 500);
  EXPECT_TRUE(indicator->hideDescriptionOffScreen);
  EXPECT_TRUE(p.projectile->IsInvoking("Torque"));

  // One fixed step applies the torque; the shown object is a sphere, so the
  // spin follows the torque's direction.
  Frames(1, 1.0f / 50);
  const Vec3 w = Body(p)->angularVelocity();
  // Normalizing a zero vector gives NaN, so a body that does not spin has to stop the test here.
  ASSERT_GT(glm::length(w), 0.0f);
  const Vec3 expected = glm::normalize(Vec3(0, static_cast<float>(a), static_cast<float>(b)));
  // Only directions are compared, since the speed also depends on the body's inertia and damping.
  // For unit vectors a difference of 0.001 is about 0.06 degrees.
  EXPECT_NEAR(glm::length(glm::normalize(w) - expected), 0, 1e-3f);
  EXPECT_LT(Body(p)->velocity().y, 0) << "it falls";
}

TEST_F(ProjectileTest, TorqueComesAgainOneSecondLater) {
  ProjectileParts p = BuildProjectile({5, 30, -0.4f}, ProjectileDifficulty::Hard1);
  const ProjectileRange row = ProjectileTable(ProjectileDifficulty::Hard1);
  Random::Seed(5);
  // These three results are thrown away: they stand for the drag and the first spin that Send
  // draws, and bring the generator to the point where the second torque starts.
  Random::Range(row.minDrag, row.maxDrag);
  Random::Range(-360, 360);
  Random::Range(-360, 360);
  // The second torque uses all three axes with whole numbers from 0 to 99, unlike the first, which
  // leaves X at zero and can be negative.
  const int c = Random::Range(0, 100);
  const int d = Random::Range(0, 100);
  const int e = Random::Range(0, 100);
  Random::Seed(5);
  p.projectile->Send();

  const float dt = 1.0f / 50;
  float elapsed = 0;
  // The wait ends in the frame where the pending call has run. The two-second cap makes a torque
  // that never comes fail the check below instead of looping forever.
  while (p.projectile->IsInvoking("Torque") && elapsed < 2) {
    world.Frame(dt);
    elapsed += dt;
  }
  // The call can only run on a frame, so it may be one frame of 0.02 s off; the small extra covers
  // rounding in the repeated sum.
  EXPECT_NEAR(elapsed, 1.0f, dt + 1e-4f);
  // The second torque acts in the next fixed step, on top of the damped spin.
  const Vec3 before = Body(p)->angularVelocity();
  world.Frame(dt);
  // A step divides the old spin by 1 + drag * dt; with a drag of 0.05 that is 1.001. Taking the
  // damped old spin away leaves what the new torque added. Damping of that part changes its length
  // but not its direction, which is all that is compared.
  const Vec3 added = Body(p)->angularVelocity() - before / (1 + Body(p)->angularDrag() * dt);
  const Vec3 expected(static_cast<float>(c), static_cast<float>(d), static_cast<float>(e));
  ASSERT_GT(glm::length(expected), 0.0f);
  EXPECT_NEAR(glm::length(glm::normalize(added) - glm::normalize(expected)), 0, 2e-3f);
}

TEST_F(ProjectileTest, TorqueIsReachableByName) {
  ProjectileParts p = BuildProjectile({5, 30, -0.4f}, ProjectileDifficulty::Hard1);
  // A kinematic body does not answer to torque. It is freed by hand because Send would apply a
  // torque of its own and hide whether the named call worked.
  Body(p)->setKinematic(false);
  EXPECT_TRUE(p.projectile->Call("Torque"));
  Frames(1, 1.0f / 50);
  EXPECT_GT(glm::length(Body(p)->angularVelocity()), 0.0f);
}

// ---- the warning marker ----

struct WarningCase {
  const char* what;
  // World x at which the projectile is built; 0 is the middle.
  float x;
  // Expected for both the marker and the text.
  float offset;
};

class ProjectileWarningOffset : public ProjectileTest, public ::testing::WithParamInterface<WarningCase> {};

TEST_P(ProjectileWarningOffset, FollowsTheProjectilesX) {
  const WarningCase& c = GetParam();
  ProjectileParts p = BuildProjectile({c.x, 30, -0.4f}, ProjectileDifficulty::Normal1);
  p.projectile->Send();
  // Set on the frame of Send.
  EXPECT_NEAR(Indicator(p)->markerOffsetX, c.offset, 1e-3f);
  EXPECT_NEAR(Indicator(p)->textOffsetX, c.offset, 1e-3f);
}

// Below 0.17 from the middle the offset is 0; from there on it is x * 300 / 1.1, held to 300
// either way. So 0.55 gives 150, while 2.5 would give about 682 and is cut to 300. The dead zone
// is not subtracted: at 0.17 the offset jumps from 0 to about 46, and 0.17 itself already counts
// as outside.
const WarningCase kWarningCases[] = {
    {"centre", 0, 0},
    {"just_inside_the_dead_zone", 0.169f, 0},
    {"just_inside_on_the_left", -0.169f, 0},
    {"edge_of_the_dead_zone", 0.17f, 0.17f * 300 / 1.1f},
    {"half_way_right", 0.55f, 150},
    {"half_way_left", -0.55f, -150},
    {"full_right", 1.1f, 300},
    {"beyond_right", 2.5f, 300},
    {"beyond_left", -4, -300},
};
// These strings become test names, so they may hold only letters, digits and underscores and must
// differ from each other.
INSTANTIATE_TEST_SUITE_P(Table, ProjectileWarningOffset, ::testing::ValuesIn(kWarningCases),
                         [](const auto& info) { return std::string(info.param.what); });

// Send sets the offset, then frames 3 and 6 refresh it. The move to 1.1 shows as 300 at frame 3;
// the move to -1.1 before frame 4 stays unseen until frame 6.
TEST_F(ProjectileTest, WarningOffsetIsUpdatedEveryThirdFrame) {
  ProjectileParts p = BuildProjectile({0, 60, -0.4f}, ProjectileDifficulty::Easy1);
  p.projectile->Send();
  ASSERT_FLOAT_EQ(Indicator(p)->markerOffsetX, 0);
  // Only x is replaced, so the fall in y goes on undisturbed.
  auto moveTo = [&](float x) {
    Vec3 pos = p.root->transform().position();
    pos.x = x;
    p.root->transform().setPosition(pos);
  };
  std::vector<float> seen;
  for (int frame = 1; frame <= 7; ++frame) {
    moveTo(frame <= 3 ? 1.1f : -1.1f);
    Frames(1);
    seen.push_back(Indicator(p)->markerOffsetX);
  }
  const std::vector<float> expected = {0, 0, 300, 300, 300, -300, -300};
  ASSERT_EQ(seen.size(), expected.size());
  for (size_t i = 0; i < seen.size(); ++i) EXPECT_NEAR(seen[i], expected[i], 1e-3f) << "frame " << i + 1;
}

TEST_F(ProjectileTest, WarningGoesOnceTheClimberIsAbove) {
  // Off to the side of the climber (at the origin), so it falls past.
  ProjectileParts p = BuildProjectile({3, 2, -0.4f}, ProjectileDifficulty::Hard1);
  p.projectile->Send();
  ASSERT_TRUE(StoneProjectileTestAccess::warningRunning(*p.projectile));
  const float climberY = climber->transform().position().y;

  float t = 0;
  // The height is tested before each frame, so inside the loop the projectile is still level with
  // the climber or above it and the warning has to show.
  while (Body(p)->transform().position().y >= climberY && t < 10) {
    EXPECT_TRUE(p.warning->activeSelf()) << "still above the climber at t = " << t;
    Frames(1);
    t += 1.0f / 60;
  }
  ASSERT_LT(t, 10) << "it never fell below the climber";
  Frames(1);  // the check runs once per frame
  EXPECT_FALSE(p.warning->activeSelf());
  EXPECT_FALSE(StoneProjectileTestAccess::warningRunning(*p.projectile));

  // The marker no longer follows, and the projectile goes on falling.
  const float offset = Indicator(p)->markerOffsetX;
  const float y = Body(p)->transform().position().y;
  Vec3 pos = p.root->transform().position();
  // At x = -3 a marker that still followed would swing from 300 to -300, and six frames cover two
  // refreshes.
  p.root->transform().setPosition({-3, pos.y, pos.z});
  Frames(6);
  EXPECT_FLOAT_EQ(Indicator(p)->markerOffsetX, offset);
  EXPECT_LT(Body(p)->transform().position().y, y);
  EXPECT_FALSE(climber->IsDead);
}

// ---- killing ----

struct KillTagCase {
  const char* tag;
  bool kills;
};

class ProjectileKillTag : public ProjectileTest, public ::testing::WithParamInterface<KillTagCase> {};

// Send is not called and the tagged box stands far away, so the kill can come only from the direct
// call to Collision. The climber dies whichever object carries the tag.
TEST_P(ProjectileKillTag, AnyTagContainingPlayerKillsEvenWhileHanging) {
  ProjectileParts p = BuildProjectile({5, 20, -0.4f}, ProjectileDifficulty::Normal2);
  GameObject& other = TaggedBox(GetParam().tag, {-5, -5, 0}, {0.2f, 0.2f, 0.2f});
  p.projectile->Collision(*other.GetComponent<BoxCollider>());
  EXPECT_EQ(climber->IsDead, GetParam().kills);
}

// The match is on part of the tag and minds case: "Ragdoll_Player" kills, "player" does not.
const KillTagCase kKillTagCases[] = {
    {"Player", true},  {"PlayerRagdoll", true}, {"Ragdoll_Player", true},
    {"player", false}, {"Wall", false},         {"Untagged", false},
};
INSTANTIATE_TEST_SUITE_P(Tags, ProjectileKillTag, ::testing::ValuesIn(kKillTagCases),
                         [](const auto& info) { return std::string(info.param.tag); });

struct ContactCase {
  const char* what;
  // False leaves the projectile hanging where it was built; true calls Send and lets it drop.
  bool released;
  bool sendCollision;
  bool sendTrigger;
  bool kills;
};

class ProjectileContact : public ProjectileTest, public ::testing::WithParamInterface<ContactCase> {};

TEST_P(ProjectileContact, RelaysTouchesAsItsSwitchesSay) {
  const ContactCase& c = GetParam();
  // Hanging: its trigger spheres overlap a "Player" box. Released: it falls onto one.
  const Vec3 at = c.released ? Vec3(5, 1.0f, -0.4f) : Vec3(5, 0.25f, -0.4f);
  ProjectileParts p = BuildProjectile(at, ProjectileDifficulty::Hard1);
  // The switches are set on all the getters, as any one left on could still report the touch and
  // kill.
  for (CollisionGetter* g : p.getters) {
    g->sendCollisionEvent = c.sendCollision;
    g->sendTriggerEvent = c.sendTrigger;
  }
  TaggedBox("Player", {5, 0, -0.4f}, {1, 0.2f, 1});
  if (c.released) p.projectile->Send();
  // Two seconds at 60 frames a second, time for the drop to reach the box and for the cases that
  // expect no kill to show one.
  Frames(120);
  EXPECT_EQ(climber->IsDead, c.kills);
}

// Within each pair a single switch differs: the trigger switch while hanging, the collision switch
// while falling. The falling pair keeps triggers off so that they cannot cause the kill.
const ContactCase kContactCases[] = {
    {"hanging_trigger_kills", false, true, true, true},
    {"hanging_trigger_switched_off", false, true, false, false},
    {"falling_contact_kills", true, true, false, true},
    {"falling_contact_switched_off", true, false, false, false},
};
INSTANTIATE_TEST_SUITE_P(Cases, ProjectileContact, ::testing::ValuesIn(kContactCases),
                         [](const auto& info) { return std::string(info.param.what); });

// The method is reached by its name as a string, so a rename would still compile and fail only
// when run. It needs no collider and looks at no tag.
TEST_F(ProjectileTest, HittedToPlayerKillsByName) {
  ProjectileParts p = BuildProjectile({5, 20, -0.4f}, ProjectileDifficulty::Normal1);
  EXPECT_TRUE(p.projectile->Call("HittedToPlayer"));
  EXPECT_TRUE(climber->IsDead);
}

// ---- the trigger zone ----

class ProjectileZoneTest : public ProjectileTest {
 protected:
  // The zone spans x 3 to 7 and y 9.8 to 10.2, well below the projectile at y = 30, so the
  // projectile does not start inside it.
  void SetUp() override {
    ProjectileTest::SetUp();
    p = BuildProjectile({5, 30, -0.4f}, ProjectileDifficulty::Normal1);
    GameObject& obj = world.CreateObject("Zone");
    obj.transform().setPosition({5, 10, 0});
    auto* box = obj.AddComponent<BoxCollider>();
    box->setSize({4, 0.4f, 2});
    box->setTrigger(true);
    zone = obj.AddComponent<ProjectileTrigger>();
    // The binding reaches Send by name and the listener counts, so one firing is seen through both
    // kinds of subscriber.
    zone->Triggered.AddBinding({p.root, "", "Send", {}});
    zone->Triggered.AddListener([this] { ++raised; });
    zoneRef = &obj;
  }
  ProjectileParts p;
  // Valid only until the zone fires, since firing destroys its object; after that use zoneRef.
  ProjectileTrigger* zone = nullptr;
  // Reads as null once the zone's object is gone, which makes it fit for checks after firing.
  ObjectRef zoneRef;
  int raised = 0;
};

struct ZoneTagCase {
  const char* tag;
  bool fires;
};

class ProjectileZoneTag : public ProjectileZoneTest, public ::testing::WithParamInterface<ZoneTagCase> {};

TEST_P(ProjectileZoneTag, FiresForTagsContainingPlayer) {
  GameObject& intruder = TaggedBox(GetParam().tag, {5, 14, 0}, {0.3f, 0.3f, 0.3f}, true);
  Frames(3);
  // The box waits four units above the zone first, proving that building the scene alone raises
  // nothing.
  ASSERT_EQ(raised, 0);
  intruder.transform().setPosition({5, 10, 0});
  Frames(3);
  EXPECT_EQ(raised, GetParam().fires ? 1 : 0);
  EXPECT_EQ(!Body(p)->isKinematic(), GetParam().fires) << "the binding releases the projectile";
  EXPECT_EQ(zoneRef.get() == nullptr, GetParam().fires) << "a zone that fired is gone";
}

const ZoneTagCase kZoneTagCases[] = {{"Player", true}, {"PlayerBody", true}, {"Wall", false}, {"ThrowableItem", false}};
INSTANTIATE_TEST_SUITE_P(Tags, ProjectileZoneTag, ::testing::ValuesIn(kZoneTagCases),
                         [](const auto& info) { return std::string(info.param.tag); });

TEST_F(ProjectileZoneTest, FiresOnceForManyCollidersAndNeverAgain) {
  GameObject& a = TaggedBox("Player", {4.5f, 14, 0}, {0.3f, 0.3f, 0.3f}, true);
  GameObject& b = TaggedBox("Player", {5.5f, 14, 0}, {0.3f, 0.3f, 0.3f}, true);
  Frames(3);
  // Both enter in the same step.
  a.transform().setPosition({4.5f, 10, 0});
  // The boxes cover x 4.35 to 4.65 and 5.35 to 5.65: both inside the zone, yet clear of each
  // other.
  b.transform().setPosition({5.5f, 10, 0});
  Frames(3);
  EXPECT_EQ(raised, 1);
  EXPECT_EQ(zoneRef.get(), nullptr);
  // Leaving and coming back would count as a new entry if anything of the zone were still
  // listening.
  a.transform().setPosition({4.5f, 14, 0});
  Frames(3);
  a.transform().setPosition({4.5f, 10, 0});
  Frames(3);
  EXPECT_EQ(raised, 1);
}

TEST_F(ProjectileZoneTest, AZoneWithoutListenersStillGoes) {
  // Bindings and listeners are kept apart, so both have to be emptied. The projectile still
  // hanging at the end shows that Send was not reached.
  zone->Triggered.bindings().clear();
  zone->Triggered.RemoveAllListeners();
  GameObject& intruder = TaggedBox("Player", {5, 14, 0}, {0.3f, 0.3f, 0.3f}, true);
  Frames(2);
  intruder.transform().setPosition({5, 10, 0});
  Frames(3);
  EXPECT_EQ(zoneRef.get(), nullptr);
  EXPECT_TRUE(Body(p)->isKinematic());
}

// ---- level data that lacks parts ----

TEST_F(ProjectileTest, MissingPartsAreReportedAndNothingBreaks) {
  ProjectileParts p = BuildProjectile({5, 20, -0.4f}, ProjectileDifficulty::Normal1, ProjectileObjets::Bag,
                                      /*withBody=*/false, /*withIndicator=*/false, /*objectCount=*/3);
  EXPECT_TRUE(log.ContainsError("StoneProjectile 'Projectile': Objects holds 3 objects"));
  EXPECT_TRUE(log.ContainsError("StoneProjectile 'Projectile': no OffscreenIndicator"));
  EXPECT_TRUE(log.ContainsError("StoneProjectile 'Projectile': no Rigidbody"));
  p.projectile->Send();
  // A second and a half, long enough for the repeated torque, due one second after Send, to come
  // up without a body.
  Frames(90);
  p.projectile->Collision(*TaggedBox("Player", {-5, -5, 0}, {0.2f, 0.2f, 0.2f}).GetComponent<BoxCollider>());
  EXPECT_TRUE(climber->IsDead) << "it still kills on contact";
}

}  // namespace
}  // namespace th::test
