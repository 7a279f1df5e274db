/*
 * Checks the way from a tap to a thrown handhold and on to where it ends up. A tap is queued at
 * the screen position of a world point, a frame of chosen length handles it, and further frames
 * carry the flight, its contacts and its callbacks. One table covers when a tap throws, another
 * what the target's tag makes of the throw, and single tests pin down timing, list handling and
 * enemy lookup. Frame length is the main lever: a long tap frame ends the tween before physics can
 * report a touch, a short one lets the contact come first.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/services/LogCapture.h"
#include "hazards/Enemy.h"
#include "hazards/Spider.h"
#include "platform/CanvasGroup.h"
#include "platform/Image.h"
#include "platform/Rigidbody.h"
#include "platform/Time.h"
#include "platform/Tween.h"
#include "throwing/ThrowingFixture.h"

namespace TavloGames::test {
namespace {

using th::HapticPreset;
using th::Vec3;

// A point on the front face of the wall, which lies at z 0; handholds fly towards it from negative
// z, so a smaller z means nearer to the camera.
const Vec3 kThrowWallPoint{1, 3, 0};

// ---- creation ----

class ThrowerTest : public ThrowingFixture {};

TEST_F(ThrowerTest, CreationTakesOverAndHidesTheSpawnPoint) {
  ASSERT_NE(thrower, nullptr);
  th::GameObject* spawn = thrower->ThrowableItemSpawnPosition.get();
  ASSERT_NE(spawn, nullptr);
  // The spawn point serves as a source of depth and rotation for new handholds, so it is hidden
  // but kept.
  EXPECT_FALSE(spawn->activeSelf());
  EXPECT_TRUE(thrower->canThrowObjects);
  EXPECT_TRUE(thrower->ThrowableItems.empty());

  // A second controller takes over and disables throwing until the next start.
  ThrowerController* second = world.CreateObject("Second").AddComponent<ThrowerController>();
  // Instance and Started are shared by all controllers: the newest one replaces Instance and sets
  // Started back to false.
  EXPECT_EQ(ThrowerController::Instance.get(), second);
  EXPECT_FALSE(ThrowerController::Started);
  th::Scene::Destroy(second->gameObject());
  Frames(1);
  // Destroying the newer controller leaves Instance null; it does not go back to the earlier one.
  EXPECT_EQ(ThrowerController::Instance.get(), nullptr);
}

// ---- the tap tests, as one table ----

struct ThrowTapCase {
  const char* name;
  // Takes the base fixture, because the table's type is declared before ThrowTapTest. Cases that
  // need the public wrappers cast down, which is valid since the test passes itself.
  std::function<void(ThrowingFixture&)> arrange;  // before the tap
  Vec3 tapAt;
  // This frame also counts towards the wait since the previous throw, which is how the 0.39 and
  // 0.4 second cases reach their exact times.
  float tapFrame;  // the tap frame's length
  bool throws;
};

class ThrowTapTest : public ThrowingFixture, public ::testing::WithParamInterface<ThrowTapCase> {
 public:
  // Public wrappers for the case table.
  th::GameObject& MakeBox(const char* name, const char* tag, Vec3 at, Vec3 size) { return Box(name, tag, at, size); }
  ThrowableItem* Tap(Vec3 at) { return TapAt(at); }
  th::GameObject& WallObject() { return *wall; }
  th::CanvasGroup& BlockingPanel() {
    th::CanvasGroup& group = Panel("Shop");
    // Blocking, opacity and a graphic are set explicitly, so the case does not depend on how Panel
    // leaves them.
    group.blocksRaycasts = true;
    group.alpha = 1;
    group.gameObject().AddComponent<th::Image>();
    return group;
  }
};

TEST_P(ThrowTapTest, ThrowsOnlyWhenEveryTestPasses) {
  const ThrowTapCase& c = GetParam();
  ASSERT_NE(thrower, nullptr);
  // Has to run before the values below are stored: some cases throw a handhold here, and that one
  // must not count as the result of the tap under test.
  c.arrange(*this);
  const float lastBefore = thrower->lastItemTime;
  const size_t hapticsBefore = haptics.played.size();
  const size_t hitsBefore = hitPoints.size();
  const size_t before = Thrown().size();

  taps.Tap(ScreenOf(c.tapAt));
  world.Frame(c.tapFrame);

  // Checks for exactly one more, not for at least one. In the 0.4 second case the total goes from
  // 1 to 2.
  EXPECT_EQ(Thrown().size(), before + (c.throws ? 1 : 0));
  EXPECT_EQ(hitPoints.size(), hitsBefore + (c.throws ? 1 : 0));
  if (c.throws) {
    // Exact equality works because no time passes between the throw and this line, and both sides
    // use unscaled time.
    EXPECT_EQ(thrower->lastItemTime, th::Time::UnscaledSinceStart());
    EXPECT_FALSE(thrower->canThrowObjects);
    // Guards the index on the next line, which looks at the first preset played after the tap and
    // leaves later ones open.
    ASSERT_GT(haptics.played.size(), hapticsBefore);
    EXPECT_EQ(haptics.played[hapticsBefore], HapticPreset::Selection);
  } else {
    // A refused tap must leave the time of the last throw alone, or repeated tapping would keep
    // restarting the wait.
    EXPECT_EQ(thrower->lastItemTime, lastBefore);
    EXPECT_EQ(haptics.played.size(), hapticsBefore);
  }
}

// A case without preparation still needs something to call, since calling an empty std::function
// throws.
const auto kThrowNothing = [](ThrowingFixture&) {};

INSTANTIATE_TEST_SUITE_P(
    Taps, ThrowTapTest,
    ::testing::Values(
        ThrowTapCase{"OnTheWall", kThrowNothing, kThrowWallPoint, 1.0f / 60, true},
        ThrowTapCase{"BeforeTheStart", [](ThrowingFixture&) { ThrowerController::Started = false; }, kThrowWallPoint,
                     1.0f / 60, false},
        ThrowTapCase{"WhilePaused", [](ThrowingFixture&) { GameManager::IsGamePaused = true; }, kThrowWallPoint,
                     1.0f / 60, false},
        ThrowTapCase{"AfterTheEnd", [](ThrowingFixture&) { GameManager::IsGamePlaying = false; }, kThrowWallPoint,
                     1.0f / 60, false},
        ThrowTapCase{"0.39sAfterAThrow",
                     [](ThrowingFixture& f) {
                       // The first throw goes to another spot, so its handhold does not lie under
                       // the second tap, which would be refused for that reason instead of for the
                       // time.
                       static_cast<ThrowTapTest&>(f).Tap({-1, 4, 0});
                     },
                     kThrowWallPoint, 0.39f, false},
        ThrowTapCase{"0.4sAfterAThrow",
                     [](ThrowingFixture& f) {
                       // Same set-up with a frame of 0.4 s: the limit itself already allows the
                       // next throw, while 0.39 s falls short of it.
                       static_cast<ThrowTapTest&>(f).Tap({-1, 4, 0});
                     },
                     kThrowWallPoint, 0.4f, true},
        ThrowTapCase{"OnTheClimber",
                     [](ThrowingFixture& f) {
                       // Stands one unit in front of the wall, between the camera and the tapped
                       // point, so the ray meets the Player tag first.
                       static_cast<ThrowTapTest&>(f).MakeBox("Climber", "Player", {1, 3, -1}, {0.5f, 0.5f, 0.5f});
                     },
                     kThrowWallPoint, 1.0f / 60, false},
        ThrowTapCase{
            "OnAHandhold",
            [](ThrowingFixture& f) {
              static_cast<ThrowTapTest&>(f).MakeBox("Hold", "ThrowableItem", {1, 3, -0.2f}, {0.3f, 0.3f, 0.3f});
            },
            kThrowWallPoint, 1.0f / 60, false},
        ThrowTapCase{"NothingWithin100",
                     [](ThrowingFixture& f) {
                       // The front face moves to z 100 and the tap still aims at it. The camera
                       // stands on the negative side of z 0, so the hit is more than 100 away.
                       static_cast<ThrowTapTest&>(f).WallObject().transform().setPosition({0, 5, 100.5f});
                     },
                     {1, 3, 100},
                     1.0f / 60,
                     false},
        ThrowTapCase{"OverBlockingUI", [](ThrowingFixture& f) { static_cast<ThrowTapTest&>(f).BlockingPanel(); },
                     kThrowWallPoint, 1.0f / 60, false}),
    [](const ::testing::TestParamInfo<ThrowTapCase>& info) {
      std::string n = info.param.name;
      // GoogleTest accepts letters, digits and underscores in parameter names, so 0.39sAfterAThrow
      // becomes 0_39sAfterAThrow.
      for (char& ch : n)
        if (ch == '.') ch = '_';
      return n;
    });

TEST_F(ThrowerTest, NewHandholdStartsAtTheRayOriginsXYAndTheSpawnPointsDepth) {
  ASSERT_NE(thrower, nullptr);
  th::GameObject* spawn = thrower->ThrowableItemSpawnPosition.get();
  // X and y are set far from the tapped ray on purpose: if the new handhold took them from here
  // instead of from the ray's origin, the checks would notice.
  spawn->transform().setPosition({5, -3, -6.5f});
  spawn->transform().setEulerAngles({0, 0, 30});

  std::vector<Vec3> startPositions;
  std::vector<th::Quat> startRotations;
  // Samples the handhold within the frame that creates it; after that the tween has moved it and
  // the start can no longer be read.
  probe->onFrame = [&] {
    for (ThrowableItem* item : Thrown()) {
      startPositions.push_back(item->transform().position());
      startRotations.push_back(item->transform().rotation());
    }
  };
  const th::Vec2 screen = ScreenOf(kThrowWallPoint);
  const th::Ray ray = camera->ScreenPointToRay(screen);
  taps.Tap(screen);
  Frames(1);
  // The callback refers to local vectors, so it has to be removed before they go out of scope.
  probe->onFrame = nullptr;

  ASSERT_EQ(startPositions.size(), 1u);
  EXPECT_FLOAT_EQ(startPositions[0].x, ray.origin.x);
  EXPECT_FLOAT_EQ(startPositions[0].y, ray.origin.y);
  EXPECT_FLOAT_EQ(startPositions[0].z, -6.5f);
  EXPECT_LT(th::math::Angle(startRotations[0], spawn->transform().rotation()), 0.01f);
  ASSERT_EQ(hitPoints.size(), 1u);
  // The thrower remembers where the throw is aimed, not where the handhold starts.
  EXPECT_NEAR(th::math::Distance(thrower->lastItemPosition, kThrowWallPoint), 0, 1e-3f);
}

// ---- what each throw ends as ----

enum class ThrowEnd { Anywhere, AtHitPoint, ShortOfHitPoint, AtPlacePoint };

struct ThrowOutcomeCase {
  const char* name;
  const char* tag;  // of the target; "Wall" taps the wall itself
  bool arrive;      // the tap frame is long enough for the tween to end before any contact
  // A count and not a flag, because a handhold placed by its kill callback and again by its
  // completion callback is listed twice.
  int inList;
  bool placed;
  bool dead;
  bool falls;
  bool parented;  // under the hit collider's object
  int announced;  // onItemPlaced raises
  // The complete list in order, so an extra, missing or swapped preset fails the case.
  std::vector<HapticPreset> haptics;
  ThrowEnd end;
};

class ThrowOutcomeTest : public ThrowingFixture, public ::testing::WithParamInterface<ThrowOutcomeCase> {
 protected:
  // The target and the point on it to tap.
  th::GameObject& Target(const std::string& tag, Vec3& tapPoint, th::GameObject** placePoint) {
    // Placed first because it needs no new object; placePoint is left untouched here, as in the
    // other branches apart from the spider's.
    if (tag == "Wall") {
      tapPoint = kThrowWallPoint;
      return *wall;
    }
    if (tag == "Spider") {
      th::GameObject& spider = world.CreateObject("Spider");
      spider.setTag("Spider");
      // With radius 0.2 the sphere reaches from the wall at z 0 to z -0.4, which is where the tap
      // point lies.
      spider.transform().setPosition({1, 3, -0.2f});
      spider.AddComponent<th::SphereCollider>()->setRadius(0.2f);
      th::GameObject& place = world.CreateObject("Place", &spider.transform());
      // Gives a world position of (1.05, 3.05, -0.35), about 0.17 from the centre and so inside
      // the sphere: the handhold must touch the spider before it arrives.
      place.transform().setLocalPosition({0.05f, 0.05f, -0.15f});
      spider.AddComponent<Spider>()->itemPlaceTransform = &place;
      *placePoint = &place;
      tapPoint = {1, 3, -0.4f};
      return spider;
    }
    if (tag == "Enemy") {
      tapPoint = {1, 3, -0.5f};
      return EnemyLimb({1, 3, -0.25f});
    }
    tapPoint = {1, 3, -0.5f};
    // Half the depth is 0.25, so the box stands against the wall and its front face is at z -0.5,
    // the tap point.
    return Box("Target", tag, {1, 3, -0.25f}, {0.6f, 0.6f, 0.5f});
  }
};

TEST_P(ThrowOutcomeTest, EndsAsTheTargetsTagSays) {
  const ThrowOutcomeCase& c = GetParam();
  ASSERT_NE(thrower, nullptr);
  Vec3 tapPoint;
  th::GameObject* place = nullptr;
  th::GameObject& target = Target(c.tag, tapPoint, &place);
  Frames(1);

  // 0.7 s is longer than the whole flight, so the tween ends within the tap frame; with kDt the
  // handhold travels over many frames and contact can stop it.
  ThrowableItem* item = TapAt(tapPoint, c.arrive ? 0.7f : kDt);
  ASSERT_NE(item, nullptr);
  ASSERT_EQ(hitPoints.size(), 1u);
  const Vec3 hit = hitPoints[0];
  // Stored at the throw, since the handhold is aimed at where the place point was then. The zero
  // vector is a filler for targets without one and is not compared.
  const Vec3 placeAtThrow = place ? place->transform().position() : Vec3(0);
  Frames(90);

  EXPECT_EQ(CountInList(item), c.inList);
  EXPECT_EQ(item->IsPlaced, c.placed);
  EXPECT_EQ(item->dead, c.dead);
  auto* body = item->gameObject().GetComponent<th::Rigidbody>();
  ASSERT_NE(body, nullptr);
  // A held or placed handhold stays kinematic, so a body handed over to physics is the sign of a
  // fall.
  EXPECT_EQ(!body->isKinematic(), c.falls);
  if (c.falls) {
    EXPECT_LT(item->transform().position().y, hit.y - 1);
  }
  EXPECT_EQ(item->transform().parent() == &target.transform(), c.parented);
  EXPECT_EQ(static_cast<int>(placedEvents.size()), c.announced);
  EXPECT_EQ(haptics.played, c.haptics);
  // The counter grows with the announcements, so a wall throw that is placed twice counts as two.
  EXPECT_EQ(thrower->totalThrowedItemCount, c.announced);
  const Vec3 at = item->transform().position();
  switch (c.end) {
    case ThrowEnd::AtHitPoint:
      EXPECT_NEAR(th::math::Distance(at, hit), 0, 1e-4f);
      break;
    case ThrowEnd::ShortOfHitPoint:
      // Flight runs towards larger z, so stopping early leaves z below that of the hit point. The
      // second limit makes sure it stopped near the target and not far off.
      EXPECT_LT(at.z, hit.z - 0.05f);
      EXPECT_LT(th::math::Distance(at, hit), 0.3f);
      break;
    case ThrowEnd::AtPlacePoint:
      EXPECT_NEAR(th::math::Distance(at, placeAtThrow), 0, 1e-4f);
      break;
    case ThrowEnd::Anywhere:
      break;
  }
}

const std::vector<HapticPreset> kThrowOnly{HapticPreset::Selection};
const std::vector<HapticPreset> kThrowPlaced{HapticPreset::Selection, HapticPreset::LightImpact};
const std::vector<HapticPreset> kThrowPlacedTwice{HapticPreset::Selection, HapticPreset::LightImpact,
                                                  HapticPreset::LightImpact};
const std::vector<HapticPreset> kThrowFell{HapticPreset::Selection, HapticPreset::SoftImpact};
// LightImpact does not prove that the handhold was offered: a block reached by the tween plays it,
// fails the clearance check and is never announced.
const std::vector<HapticPreset> kThrowPlacedFell{HapticPreset::Selection, HapticPreset::LightImpact,
                                                 HapticPreset::SoftImpact};

// Many tags appear twice, touched and reached, because the two paths end differently. A touched
// spider leaves the handhold dead, a reached one does not; a touched enemy holds it unplaced, a
// reached one placed. A fall takes the handhold out of the list but does not undo IsPlaced or the
// announcement, as the reached projectile shows.
INSTANTIATE_TEST_SUITE_P(Outcomes, ThrowOutcomeTest,
                         ::testing::Values(
                             // name, tag, arrive, inList, placed, dead, falls, parented, announced, haptics, end
                             ThrowOutcomeCase{"WallStoppedByItsContact", "Wall", false, 1, true, false, false, false, 1,
                                              kThrowPlaced, ThrowEnd::ShortOfHitPoint},
                             ThrowOutcomeCase{"WallReachedIsPlacedTwice", "Wall", true, 2, true, false, false, false, 2,
                                              kThrowPlacedTwice, ThrowEnd::AtHitPoint},
                             ThrowOutcomeCase{"OtherTagTouchedOnTheWayIsPlacedTwice", "Untagged", false, 2, true, false,
                                              false, false, 2, kThrowPlacedTwice, ThrowEnd::AtHitPoint},
                             ThrowOutcomeCase{"BlockTouchedFalls", "Block", false, 0, false, true, true, false, 0,
                                              kThrowFell, ThrowEnd::Anywhere},
                             ThrowOutcomeCase{"BlockReachedFailsItsCheckAndFalls", "Block", true, 0, false, true, true,
                                              false, 0, kThrowPlacedFell, ThrowEnd::Anywhere},
                             ThrowOutcomeCase{"ProjectileTouchedFalls", "DropProjectile", false, 0, false, true, true,
                                              false, 0, kThrowFell, ThrowEnd::Anywhere},
                             ThrowOutcomeCase{"ProjectileReachedIsOfferedThenFalls", "DropProjectile", true, 0, true,
                                              true, true, false, 1, kThrowPlacedFell, ThrowEnd::Anywhere},
                             ThrowOutcomeCase{"CantJumpableSticksUnoffered", "CantJumpable", false, 0, true, false,
                                              false, false, 0, kThrowOnly, ThrowEnd::AtHitPoint},
                             ThrowOutcomeCase{"SpiderTouchedCatchesItDead", "Spider", false, 0, true, true, false, true,
                                              0, kThrowOnly, ThrowEnd::AtPlacePoint},
                             ThrowOutcomeCase{"SpiderReachedHoldsIt", "Spider", true, 0, true, false, false, true, 0,
                                              kThrowOnly, ThrowEnd::AtPlacePoint},
                             ThrowOutcomeCase{"EnemyTouchedCatchesItWhereItStopped", "Enemy", false, 0, false, false,
                                              false, true, 0, kThrowOnly, ThrowEnd::ShortOfHitPoint},
                             ThrowOutcomeCase{"EnemyReachedHoldsItPlaced", "Enemy", true, 0, true, false, false, true,
                                              0, kThrowOnly, ThrowEnd::AtHitPoint}),
                         [](const ::testing::TestParamInfo<ThrowOutcomeCase>& info) {
                           return std::string(info.param.name);
                         });

// ---- single cases ----

TEST_F(ThrowerTest, SpiderThrowTakesFortyFiveHundredthsOfASecond) {
  ASSERT_NE(thrower, nullptr);
  // The place point sits well in front of the spider, so nothing touches it on the way.
  th::GameObject& spider = Box("Spider", "Spider", {1, 3, -0.25f}, {0.4f, 0.4f, 0.5f});
  th::GameObject& place = world.CreateObject("Place", &spider.transform());
  // One unit in front of the box, whose face is at z -0.5, so the tween alone decides when the
  // flight ends.
  place.transform().setPosition({1.2f, 3.1f, -1.5f});
  spider.AddComponent<Spider>()->itemPlaceTransform = &place;
  Frames(1);

  // The tap frame counts as flight time: 0.2 + 0.24 = 0.44 s is still short of 0.45, and another
  // 0.02 gives 0.46, just past it.
  ThrowableItem* item = TapAt({1, 3, -0.5f}, 0.2f);
  ASSERT_NE(item, nullptr);
  EXPECT_TRUE(item->isComingForSpider);
  world.Frame(0.24f);  // 0.44 s in
  EXPECT_FALSE(item->IsPlaced);
  EXPECT_EQ(item->transform().parent(), nullptr);
  world.Frame(0.02f);
  EXPECT_TRUE(item->IsPlaced);
  EXPECT_EQ(item->transform().parent(), &spider.transform());
  EXPECT_NEAR(th::math::Distance(item->transform().position(), place.transform().position()), 0, 1e-4f);
  // A handhold carried by a spider is placed but not offered: it enters no list and raises no
  // event.
  EXPECT_TRUE(thrower->ThrowableItems.empty());
  EXPECT_TRUE(placedEvents.empty());
}

TEST_F(ThrowerTest, SpiderContactSnapsTheHandholdOntoTheSpiderAtOnce) {
  ASSERT_NE(thrower, nullptr);
  th::GameObject& spider = world.CreateObject("Spider");
  spider.setTag("Spider");
  spider.transform().setPosition({1, 3, -0.2f});
  spider.AddComponent<th::SphereCollider>()->setRadius(0.2f);
  th::GameObject& place = world.CreateObject("Place", &spider.transform());
  place.transform().setLocalPosition({0, 0.1f, -0.1f});
  spider.AddComponent<Spider>()->itemPlaceTransform = &place;
  Frames(1);

  ThrowableItem* item = TapAt({1, 3, -0.4f});
  ASSERT_NE(item, nullptr);
  // The limit of 60 keeps a handhold that is never caught from looping forever. When the loop ends
  // by a catch, frames holds the number of frames run.
  int frames = 0;
  while (!item->dead && frames++ < 60) Frames(1);
  ASSERT_TRUE(item->dead);
  EXPECT_LT(frames, 36);  // caught before the 0.45 s flight would have ended
  EXPECT_TRUE(item->IsPlaced);
  EXPECT_EQ(item->triggeredTag, "Spider");
  // The tween has to be stopped at the catch, or it would go on moving a handhold that now belongs
  // to the spider.
  EXPECT_FALSE(th::Tweens::IsTweening(item->gameObject()));
  EXPECT_NEAR(th::math::Distance(item->transform().position(), place.transform().position()), 0, 1e-4f);
}

TEST_F(ThrowerTest, WallNextToABlockFailsTheClearanceCheckAndStays) {
  ASSERT_NE(thrower, nullptr);
  // Its edge lies 0.08 beside the landing point, off the flight path.
  th::GameObject& block = Box("Block", "Block", {1.28f, 3, -0.1f}, {0.4f, 0.4f, 0.2f});
  Frames(1);
  ThrowableItem* item = TapAt(kThrowWallPoint, 0.7f);
  ASSERT_NE(item, nullptr);
  Frames(5);

  // Failing the check is not a fall: the handhold is neither placed nor dead, its body stays
  // kinematic, and it is just not offered. LightImpact still sounds for both attempts, since it
  // comes before the check.
  EXPECT_FALSE(item->IsPlaced);
  EXPECT_FALSE(item->dead);
  EXPECT_TRUE(thrower->ThrowableItems.empty());
  EXPECT_TRUE(placedEvents.empty());
  EXPECT_EQ(haptics.played,
            (std::vector<HapticPreset>{HapticPreset::Selection, HapticPreset::LightImpact, HapticPreset::LightImpact}));
  EXPECT_TRUE(item->gameObject().GetComponent<th::Rigidbody>()->isKinematic());
  EXPECT_EQ(item->colliderCount, static_cast<int>(item->colliders.size()));
  bool sawBlock = false;
  // An entry may be empty, so it is tested before use; the block is recognised by the address of
  // its object.
  for (const auto& c : item->colliders) sawBlock = sawBlock || (c && &c->gameObject() == &block);
  EXPECT_TRUE(sawBlock);
}

// A handhold already dead when its kill callback runs is neither placed again
// nor made to fall again.
TEST_F(ThrowerTest, DeadHandholdIsNotPlacedAgainByItsKillCallback) {
  ASSERT_NE(thrower, nullptr);
  ThrowableItem* item = TapAt(kThrowWallPoint);
  ASSERT_NE(item, nullptr);
  // Set by hand while the tween is still running. A living handhold would end this long frame with
  // two entries in the list.
  item->dead = true;
  world.Frame(0.7f);                // the tween ends before any contact
  EXPECT_EQ(CountInList(item), 1);  // by the completion callback only
  EXPECT_EQ(placedEvents.size(), 1u);
}

TEST_F(ThrowerTest, DeadHandholdIsNotDroppedTwice) {
  ASSERT_NE(thrower, nullptr);
  Box("Block", "Block", {1, 3, -0.25f}, {0.6f, 0.6f, 0.5f});
  Frames(1);
  ThrowableItem* item = TapAt({1, 3, -0.5f});
  ASSERT_NE(item, nullptr);
  // Without this the contact with the block would drop the handhold and add a SoftImpact, as in
  // the table's reached block case.
  item->dead = true;
  world.Frame(0.7f);
  Frames(10);
  EXPECT_TRUE(item->gameObject().GetComponent<th::Rigidbody>()->isKinematic());
  EXPECT_EQ(haptics.played, (std::vector<HapticPreset>{HapticPreset::Selection, HapticPreset::LightImpact}));
}

TEST_F(ThrowerTest, ClimberSeesTheHandholdInTheListWhenItIsAnnounced) {
  ASSERT_NE(thrower, nullptr);
  std::vector<size_t> listSizes;
  thrower->onItemPlaced.Add([&](ThrowableItem* item) {
    // The size at the moment of the call shows the order: the handhold is listed first and
    // announced afterwards, so a listener can rely on the list.
    listSizes.push_back(thrower->ThrowableItems.size());
    EXPECT_TRUE(item->IsPlaced);
  });
  TapAt(kThrowWallPoint);
  Frames(60);
  EXPECT_EQ(listSizes, std::vector<size_t>{1});
}

TEST_F(ThrowerTest, RemovingTakesOutTheFirstEntryOnly) {
  ASSERT_NE(thrower, nullptr);
  ThrowableItem* item = TapAt(kThrowWallPoint, 0.7f);  // placed twice
  ASSERT_NE(item, nullptr);
  // The double entry is what makes the test meaningful: with a single one, removing the first and
  // removing all would look the same.
  ASSERT_EQ(CountInList(item), 2);
  thrower->RemoveItem(item);
  EXPECT_EQ(CountInList(item), 1);
  Spider* spider = world.CreateObject("Spider").AddComponent<Spider>();
  // Also takes out one entry, here the last, although this spider was never the target of a throw.
  thrower->HittedSpiderWrongly(item, spider);
  EXPECT_EQ(CountInList(item), 0);
  thrower->RemoveItem(item);  // not there: nothing happens
  EXPECT_TRUE(thrower->ThrowableItems.empty());
}

TEST_F(ThrowerTest, FindsTheEnemyBesideTheRagdollThatOwnsTheHitCollider) {
  Enemy* enemy = nullptr;
  th::GameObject& limb = EnemyLimb({3, 3, -0.25f}, &enemy);
  th::GameObject& hand = world.CreateObject("Hand", &limb.transform());
  // The search climbs from the hit object to the ragdoll and looks for the enemy there, so it can
  // start at a limb or at something below it.
  EXPECT_EQ(ThrowerController::FindEnemy(hand), enemy);
  EXPECT_EQ(ThrowerController::FindEnemy(limb), enemy);
  // Without a ragdoll on the way up, there is no enemy.
  th::GameObject& lone = world.CreateObject("Lone");
  lone.AddComponent<Enemy>();
  EXPECT_EQ(ThrowerController::FindEnemy(lone), nullptr);
}

TEST_F(ThrowerTest, ThrowsWithoutACatalogueLogAndThrowNothing) {
  ASSERT_NE(thrower, nullptr);
  th::Scene::Destroy(catalogue->gameObject());
  // Lets the destruction take effect before the tap, so the thrower really finds no catalogue.
  Frames(1);
  th::LogCapture log;
  EXPECT_EQ(TapAt(kThrowWallPoint), nullptr);
  EXPECT_TRUE(log.ContainsError("no handhold template"));
}

}  // namespace
}  // namespace TavloGames::test
