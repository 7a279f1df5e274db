/*
 * Tests the climber's decisions and movement step by step in a level built in code. A placement
 * event or a direct search picks a handhold, Charge records it with the hand and near flag to use,
 * Jump moves the body and fires Hold on arrival, AnimateItem sets the hand's target, and
 * HoldCompleted frees the climber and searches again. Tests often enter this chain midway by
 * setting private state through the access helpers, so each step can be checked alone. Limits and
 * formulas are pinned by case tables whose values sit on or just beside the boundary.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "climber/ClimberFixture.h"
#include "platform/Time.h"
#include "platform/Tween.h"

namespace th::test {
namespace {

using TavloGames::ThrowableItem;

class ClimberCoreTest : public ClimberFixture {
 protected:
  void SetUp() override {
    BuildLevel();
    // Results are collected in order, so a test can check how often the game ended as well as how.
    TavloGames::GameManager::OnGameEnded->Add([this](bool win) { ended.push_back(win); });
  }
  // The animator's parameters as the driver left them.
  bool Param(const char* name) const { return animator->GetBool(name); }
  // Offers a new handhold and tells the climber, as a placement does.
  void Place(ThrowableItem* item) {
    // Handhold has normally listed the item already; the check keeps it from being listed twice,
    // while items made off the list are added here.
    if (!offered(item)) thrower->ThrowableItems.push_back(item);
    thrower->onItemPlaced.Raise(item);
  }

  std::vector<bool> ended;
};

// ---- the first handhold ----

struct FirstHoldCase {
  const char* what;
  Vec3 position;
  bool left;
};

class ClimberFirstHold : public ClimberCoreTest, public ::testing::WithParamInterface<FirstHoldCase> {};

TEST_P(ClimberFirstHold, TakenWhateverItsHeightWithTheHandOfItsSide) {
  const FirstHoldCase& c = GetParam();
  ThrowableItem* other = Handhold({0.3f, 0.4f, 0});
  // Clearing the list and adding `other` back afterwards puts `first` at the front although it was
  // created second. The test then depends on list order and not on creation order.
  thrower->ThrowableItems.clear();
  ThrowableItem* first = Handhold(c.position);
  thrower->ThrowableItems.push_back(other);
  thrower->onItemPlaced.Raise(first);

  EXPECT_EQ(last(), first);
  EXPECT_FALSE(offered(first));
  EXPECT_TRUE(offered(other)) << "only the first in the list is taken";
  EXPECT_FALSE(first->IsPlayerHoldMe()) << "the first hold is never marked";
  EXPECT_EQ(ClimberTestAccess::currentLeft(*climber), c.left);
  EXPECT_EQ(Param("Left"), c.left);
  EXPECT_TRUE(Param("Charge"));
  // False means busy. HoldCompleted sets it back to true, and until then placements do not start a
  // jump.
  EXPECT_FALSE(ClimberTestAccess::isAnimatonEnded(*climber));
  EXPECT_TRUE(climber->currentlyAnimatingToJump);
  EXPECT_FALSE(capsule->enabled()) << "the body collider is off from the charge on";
}

// The hand follows the sign of x: -0.5 gives the left, 0.7 the right, and exactly 0 the right as
// well. Heights of -2 and 6 lie far outside the normal reach and are still accepted, since the
// first handhold has no height limit.
const FirstHoldCase kFirstHoldCases[] = {
    {"below_on_the_left", {-0.5f, -2.0f, 0}, true},
    {"far_above_on_the_right", {0.7f, 6.0f, 0}, false},
    {"centre_takes_the_right_hand", {0.0f, 1.0f, 0}, false},
};
INSTANTIATE_TEST_SUITE_P(Cases, ClimberFirstHold, ::testing::ValuesIn(kFirstHoldCases),
                         [](const auto& info) { return std::string(info.param.what); });

// With an empty list the event must pass without a charge, even though it carries no item.
TEST_F(ClimberCoreTest, NothingPlacedNothingHappens) {
  thrower->onItemPlaced.Raise(nullptr);
  EXPECT_EQ(last(), nullptr);
  EXPECT_FALSE(Param("Charge"));
}

// ---- which handhold comes next ----

struct ReachCase {
  const char* what;
  // Height above the current handhold, which the test puts at y = 0.5.
  float rise;
  bool endPoint;
  bool taken;
};

class ClimberReach : public ClimberCoreTest, public ::testing::WithParamInterface<ReachCase> {};

TEST_P(ClimberReach, CandidateBounds) {
  const ReachCase& c = GetParam();
  // Placed but kept off the offered list, so the search cannot pick the handhold the climber
  // already hangs on.
  ThrowableItem* current = Handhold({0, 0.5f, 0}, {}, true, false);
  HoldingAt(current, true);
  ThrowableItem* next = c.endPoint ? EndPoint({0.2f, 0.5f + c.rise, 0}) : Handhold({0.2f, 0.5f + c.rise, 0});
  // The end point is found without being listed or raised, so this case needs some other placement
  // to start the search.
  if (c.endPoint)
    Place(Handhold({-0.3f, 0.5f, 0}));  // same height: never a candidate
  else
    Place(next);
  EXPECT_EQ(last() == next, c.taken) << "rise " << c.rise;
  EXPECT_EQ(Param("Charge"), c.taken);
}

// For handholds the rise must be above 0 and at most maxJump, here 1.0: 1.0 passes, 1.01 and 0 do
// not. The end point gets 0.2 more, so 1.2 passes and 1.25 does not, and it has no lower limit:
// one lying 1.0 below is still taken.
const ReachCase kReachCases[] = {
    {"exactly_maxJump", 1.0f, false, true},
    {"just_above_maxJump", 1.01f, false, false},
    {"same_height", 0.0f, false, false},
    {"below", -0.4f, false, false},
    {"end_point_at_maxJump_plus_0_2", 1.2f, true, true},
    {"end_point_past_maxJump_plus_0_2", 1.25f, true, false},
    {"end_point_below", -1.0f, true, true},
};
INSTANTIATE_TEST_SUITE_P(Cases, ClimberReach, ::testing::ValuesIn(kReachCases),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(ClimberCoreTest, EndPointAloneIsTakenWhenTheListIsEmpty) {
  ThrowableItem* current = Handhold({0, 0.5f, 0}, {}, true, false);
  HoldingAt(current, true);
  // The rise from 0.5 to 1.7 is exactly the 1.2 allowed for an end point. From the second handhold
  // at 0.4 it is 1.3, so the climber stays where it is.
  ThrowableItem* end = EndPoint({0.1f, 1.7f, 0});
  climber->CheckForJumpOnConveyor();
  EXPECT_EQ(last(), end);
  EXPECT_TRUE(Param("ToClimb")) << "charging toward the end point prepares the climb-out";

  // Out of reach with nothing thrown: nothing at all happens.
  ThrowableItem* current2 = Handhold({0, 0.4f, 0}, {}, true, false);
  HoldingAt(current2, true);
  climber->CheckForJumpOnConveyor();
  EXPECT_EQ(last(), current2);
}

// The distances from the current handhold are 0.4, about 0.92 and about 0.32. The middle one wins
// although `nearer` is the item raised: the event starts a search and gives its own item no
// preference.
TEST_F(ClimberCoreTest, FarthestFirstAndLaterWinsATie) {
  ThrowableItem* current = Handhold({0, 0, 0}, {}, true, false);
  HoldingAt(current, true);
  ThrowableItem* nearOne = Handhold({0, 0.4f, 0});
  ThrowableItem* farOne = Handhold({0.2f, 0.9f, 0});
  ThrowableItem* nearer = Handhold({0.1f, 0.3f, 0});
  Place(nearer);
  EXPECT_EQ(last(), farOne);
  EXPECT_TRUE(offered(nearOne));
  EXPECT_TRUE(offered(nearer));
}

// Mirrored x values give both handholds the same distance, about 0.67, so only their order in the
// list can decide.
TEST_F(ClimberCoreTest, EqualDistancesTryTheLaterCandidateFirst) {
  ThrowableItem* current = Handhold({0, 0, 0}, {}, true, false);
  HoldingAt(current, true);
  Handhold({-0.3f, 0.6f, 0});
  ThrowableItem* later = Handhold({0.3f, 0.6f, 0});
  climber->CheckForJumpOnConveyor();
  EXPECT_EQ(last(), later);
}

// At equal distance the end point acts as if it came after the listed handholds, so reaching the
// top is preferred.
TEST_F(ClimberCoreTest, EndPointWinsATieWithAHandhold) {
  ThrowableItem* current = Handhold({0, 0, 0}, {}, true, false);
  HoldingAt(current, true);
  Handhold({-0.3f, 0.6f, 0});
  ThrowableItem* end = EndPoint({0.3f, 0.6f, 0});
  climber->CheckForJumpOnConveyor();
  EXPECT_EQ(last(), end);
}

TEST_F(ClimberCoreTest, LaterChoicesAreMarkedHeldAndTheOldOneReleased) {
  ThrowableItem* current = Handhold({0, 0, 0}, {}, true, false);
  HoldingAt(current, true);
  // The second argument is the skin offset. Charging copies it into gettedOffset, which Jump later
  // adds to its target, so it must come from the new handhold and not the old one.
  ThrowableItem* next = Handhold({0.2f, 0.6f, 0}, {0.03f, 0.04f});
  Place(next);
  EXPECT_EQ(last(), next);
  EXPECT_TRUE(next->IsPlayerHoldMe());
  EXPECT_FALSE(current->IsPlayerHoldMe());
  EXPECT_FALSE(offered(next));
  EXPECT_EQ(ClimberTestAccess::gettedOffset(*climber), Vec2(0.03f, 0.04f));
  EXPECT_FALSE(ClimberTestAccess::currentLeft(*climber)) << "hands alternate";
}

TEST_F(ClimberCoreTest, UnplacedCandidatesAreSkipped) {
  ThrowableItem* current = Handhold({0, 0, 0}, {}, true, false);
  HoldingAt(current, true);
  // At 0.9 this one is farther than the placed handhold and would be chosen if IsPlaced were not
  // checked.
  ThrowableItem* stillFlying = Handhold({0, 0.9f, 0}, {}, false);
  ThrowableItem* placed = Handhold({0, 0.5f, 0});
  Place(placed);
  EXPECT_EQ(last(), placed);
  EXPECT_TRUE(offered(stillFlying));
}

TEST_F(ClimberCoreTest, TooHighHandholdTurnsTheHeadTowardIt) {
  ThrowableItem* current = Handhold({0, 0, 0}, {}, true, false);
  HoldingAt(current, true);
  // Both handholds are beyond the reach of 1.0. The head turns to this one because it is first in
  // the list, although the other is nearer and is the one raised.
  Handhold({0.4f, 3.0f, 0});
  ThrowableItem* tooHigh = Handhold({0.5f, 1.5f, 0});
  Place(tooHigh);
  EXPECT_EQ(last(), current);
  EXPECT_TRUE(Tweens::IsTweening(*lookTarget)) << "the head looks at the first one that is too high";
  // 70 frames, about 1.17 s, let the look tween finish. The target ends at the handhold's x and
  // 0.6 below it: 3.0 - 0.6 = 2.4.
  Frames(70);
  const Vec3 p = lookTarget->transform().position();
  EXPECT_NEAR(p.x, 0.4f, 1e-4f);
  EXPECT_NEAR(p.y, 2.4f, 1e-4f);
}

// A box on the block layer between the holding hand and the farthest candidate.
class ClimberBlockedLine : public ClimberCoreTest {
 protected:
  static constexpr int kBlockLayer = 9;
  void SetUp() override {
    // The base SetUp has to run first, because it builds the climber and the level that the lines
    // below change.
    ClimberCoreTest::SetUp();
    // The mask holds one bit per layer, so layer 9 is 1 << 9 = 512, while setLayer on the box
    // takes the plain index 9.
    ClimberTestAccess::blockRayLayerMask(*climber) = 1 << kBlockLayer;
    // The holding hand sits on the current handhold, so the lines are easy to tell apart.
    GameObject& hand = world.CreateObject("Grip", &climberObj->transform());
    hand.transform().setPosition({0, 0.05f, -0.05f});
    ClimberTestAccess::leftHand(*climber) = &hand;
    current = Handhold({0, 0, 0}, {}, true, false);
    HoldingAt(current, true);
    // With near set, putting the left hand back must choose the LeftHand anchor and not the far
    // one.
    ClimberTestAccess::near(*climber) = true;
  }
  // Puts a small box halfway along the line from the holding hand to the target. For a target at
  // (-0.2, 0.9, 0) that is (-0.1, 0.475, -0.025). At 0.05 wide it leaves lines to handholds on the
  // other side open. The hand must already be in place, since the line starts there.
  void BlockTowards(ThrowableItem* t) {
    const Vec3 from = climber->GetHand()->position(), to = t->transform().position();
    GameObject& box = world.CreateObject("Block");
    box.setLayer(kBlockLayer);
    box.transform().setPosition(from + (to - from) * 0.5f);
    box.AddComponent<BoxCollider>()->setSize({0.05f, 0.05f, 0.05f});
  }
  ThrowableItem* current = nullptr;
};

// The farther handhold is tried first and rejected for the box on its line; the nearer one lies on
// the other side of x = 0, so its line is clear.
TEST_F(ClimberBlockedLine, ABlockedLineMovesOnToTheNextCandidate) {
  ThrowableItem* nearer = Handhold({0.2f, 0.5f, 0});
  ThrowableItem* farther = Handhold({-0.2f, 0.9f, 0});
  BlockTowards(farther);
  Place(nearer);
  EXPECT_EQ(last(), nearer);
}

TEST_F(ClimberBlockedLine, NormalModeWaitsWhenEveryLineIsBlocked) {
  ThrowableItem* only = Handhold({-0.2f, 0.9f, 0});
  BlockTowards(only);
  Place(only);
  EXPECT_EQ(last(), current);
  EXPECT_FALSE(Param("Charge"));
  EXPECT_EQ(ClimberRiggingTestAccess::leftTarget(*rigging), nullptr) << "no hand is put back in normal mode";
}

TEST_F(ClimberBlockedLine, FastModePutsTheHoldingHandBackAndClearsHoldFast) {
  // Set by hand to stand for a chain in progress. When every candidate is blocked in that mode,
  // the search ends the chain by clearing the flag and gives the holding hand its anchor again.
  animator->SetBool("HoldFast", true);
  ThrowableItem* only = Handhold({-0.2f, 0.9f, 0});
  BlockTowards(only);
  climber->CheckForJumpOnConveyor();
  EXPECT_EQ(last(), current);
  EXPECT_FALSE(Param("HoldFast"));
  // near: the near anchor (GetHand(left, far = false)) of the current handhold.
  EXPECT_EQ(ClimberRiggingTestAccess::leftTarget(*rigging), current->GetData()->LeftHand.get());
}

TEST_F(ClimberBlockedLine, FastModeWithoutCandidatesLeavesTheHandsAlone) {
  animator->SetBool("HoldFast", true);
  // A rise of 2.5 is out of reach, so this never becomes a candidate. That differs from a
  // candidate whose line is blocked, and the fallback is not run.
  Handhold({0, 2.5f, 0});
  climber->CheckForJumpOnConveyor();
  EXPECT_TRUE(Param("HoldFast")) << "the fallback runs only when candidates were all rejected";
  EXPECT_EQ(ClimberRiggingTestAccess::leftTarget(*rigging), nullptr);
}

// ---- near jumps ----

struct NearCase {
  const char* what;
  float rise;
  float distance;
  bool near;
};

class ClimberNear : public ClimberCoreTest, public ::testing::WithParamInterface<NearCase> {};

TEST_P(ClimberNear, ShortRiseOrShortDistance) {
  const NearCase& c = GetParam();
  // From y = 0 the rise is exactly the float written in the case.
  ThrowableItem* from = Handhold({0, 0, 0}, {}, true, false);
  // The first charge only gives the second one a handhold to measure rise and distance from.
  climber->Charge(from);
  ASSERT_EQ(last(), from);
  // Pythagoras gives the sideways step for the wanted distance: rise 0.55 and distance 0.75 give
  // sqrt(0.5625 - 0.3025), about 0.51.
  const float dx = std::sqrt(c.distance * c.distance - c.rise * c.rise);
  ThrowableItem* to = Handhold({dx, c.rise, 0}, {}, true, false);
  const float d = math::Distance(from->transform().position(), to->transform().position());
  // Rounding in the square root could push a case at 0.75 over the limit, which would test the
  // wrong side without notice. This stops the test in that event.
  ASSERT_EQ(d <= 0.75f, c.distance <= 0.75f) << "the geometry must land on the intended side: " << d;
  climber->Charge(to);
  EXPECT_EQ(ClimberTestAccess::near(*climber), c.near);
  EXPECT_EQ(Param("Near"), c.near);
}

// Near holds if either measure is short. A distance of 0.75 still counts and 0.76 does not; a rise
// of 0.54 counts and 0.55 does not. So 0.54 is near even at distance 0.9, while 0.55 at 0.76 fails
// both.
const NearCase kNearCases[] = {
    {"rise_0_55_distance_0_75", 0.55f, 0.75f, true},
    {"rise_0_55_distance_0_76", 0.55f, 0.76f, false},
    {"rise_0_54_distance_0_9", 0.54f, 0.9f, true},
    {"rise_0_9_distance_0_95", 0.9f, 0.95f, false},
};
INSTANTIATE_TEST_SUITE_P(Cases, ClimberNear, ::testing::ValuesIn(kNearCases),
                         [](const auto& info) { return std::string(info.param.what); });

// With no previous handhold there is nothing to measure, so the first charge must leave the flag
// and the animator parameter as they were.
TEST_F(ClimberCoreTest, FirstChargeKeepsNear) {
  animator->SetBool("Near", true);
  ClimberTestAccess::near(*climber) = true;
  climber->Charge(Handhold({0, 3, 0}, {}, true, false));
  EXPECT_TRUE(ClimberTestAccess::near(*climber));
  EXPECT_TRUE(Param("Near"));
}

// ---- playback speed ----

TEST_F(ClimberCoreTest, ChainedJumpsSpeedUpToOneAndAHalfAndAPlacementResets) {
  ThrowableItem* current = Handhold({0, 0, 0}, {}, true, false);
  HoldingAt(current, true);
  // Each chained jump adds 0.1 to the speed: the fifth reaches 1.5 and the sixth stays there.
  const float expected[] = {1.1f, 1.2f, 1.3f, 1.4f, 1.5f, 1.5f};
  for (int i = 0; i < 6; ++i) {
    // Each handhold is 0.5 above the last, so exactly one new one is in reach per pass.
    Handhold({0.1f * (i % 2), 0.5f * static_cast<float>(i + 1), 0});
    climber->CheckForJumpOnConveyor();
    EXPECT_FLOAT_EQ(animator->speed, expected[i]) << "chained jump " << i + 1;
    EXPECT_TRUE(Param("HoldFast"));
  }
  // HoldCompleted never ran in this loop, so the climber still counts as busy and would ignore the
  // placement without this.
  ClimberTestAccess::isAnimatonEnded(*climber) = true;
  Place(Handhold({0, 3.5f, 0}));
  EXPECT_FLOAT_EQ(animator->speed, 1.0f) << "a jump started by a placement plays at speed 1";
}

// ---- the jump ----

struct JumpCase {
  const char* what;
  bool left;
  bool near;
  Vec2 skinOffset;
  Vec3 expected;
};

class ClimberJumpTarget : public ClimberCoreTest, public ::testing::WithParamInterface<JumpCase> {};

TEST_P(ClimberJumpTarget, Formula) {
  const JumpCase& c = GetParam();
  climber->OffsetLeftHand = {-0.2f, 1.9f};
  climber->OffsetRightHand = {0.25f, 1.8f};
  climber->Near_X_Offset = {0.05f, -0.07f};
  climber->Near_Y_Offset = {0.08f, 0.09f};
  ThrowableItem* item = Handhold({1, 2, 0.1f}, c.skinOffset, true, false);
  // These four values are normally left behind by Charge. Setting them directly tests the target
  // formula without the choice of handhold.
  ClimberTestAccess::setLastItem(*climber, item);
  ClimberTestAccess::currentLeft(*climber) = c.left;
  ClimberTestAccess::near(*climber) = c.near;
  ClimberTestAccess::gettedOffset(*climber) = c.skinOffset;
  climber->Jump();
  EXPECT_TRUE(Param("Jump"));
  // Hold is set when the move finishes, so the position read next is the final one. The 1 s limit
  // makes a jump that never ends fail.
  ASSERT_GT(RunUntil([&] { return Param("Hold"); }, 1.0f / 64, 1), 0) << "the jump's completion fires Hold";
  const Vec3 p = climberObj->transform().position();
  EXPECT_NEAR(p.x, c.expected.x, 1e-5f);
  EXPECT_NEAR(p.y, c.expected.y, 1e-5f);
  EXPECT_NEAR(p.z, c.expected.z, 1e-5f);
}

// Handhold at (1, 2, 0.1); z is always 0.22 in front of it.
const JumpCase kJumpCases[] = {
    {"left_far", true, false, {0, 0}, {1.2f, 0.1f, -0.12f}},
    {"left_near", true, true, {0, 0}, {1.25f, 0.18f, -0.12f}},
    {"left_far_offset", true, false, {0.03f, 0.04f}, {1.23f, 0.2f, -0.12f}},
    {"left_near_offset", true, true, {0.03f, -0.5f}, {1.28f, 0.28f, -0.12f}},
    {"right_far", false, false, {0, 0}, {0.75f, 0.2f, -0.12f}},
    {"right_near", false, true, {0, 0}, {0.68f, 0.29f, -0.12f}},
    {"right_far_offset", false, false, {0.03f, 0.04f}, {0.78f, 0.24f, -0.12f}},
    {"right_near_offset", false, true, {0.03f, -0.5f}, {0.71f, -0.21f, -0.12f}},
};
INSTANTIATE_TEST_SUITE_P(Cases, ClimberJumpTarget, ::testing::ValuesIn(kJumpCases),
                         [](const auto& info) { return std::string(info.param.what); });

struct DurationCase {
  const char* what;
  float speed;
  bool conveyor;
  float duration;
};

class ClimberJumpDuration : public ClimberCoreTest, public ::testing::WithParamInterface<DurationCase> {};

TEST_P(ClimberJumpDuration, ShorterWhenFasterAndOnAConveyor) {
  const DurationCase& c = GetParam();
  ThrowableItem* item = Handhold({0, 2, 0}, {}, true, false);
  item->IsOnConveyor = c.conveyor;
  ClimberTestAccess::setLastItem(*climber, item);
  animator->speed = c.speed;
  climber->Jump();
  // 1/256 is an exact float, so the steps add up without rounding error.
  constexpr float dt = 1.0f / 256;
  const float took = RunUntil([&] { return Param("Hold"); }, dt, 1);
  // The jump ends on the first step at or after its duration, so the measured time may run over by
  // up to one step but must not fall short.
  EXPECT_GE(took, c.duration - 1e-4f);
  EXPECT_LT(took, c.duration + dt + 1e-4f);
}

// The duration is 0.3 s divided by the animator speed, then times 0.75 on a conveyor: 0.3 / 1.5 =
// 0.2, and 0.2 * 0.75 = 0.15.
const DurationCase kDurationCases[] = {
    {"speed_1", 1.0f, false, 0.3f},
    {"speed_1_conveyor", 1.0f, true, 0.225f},
    {"speed_1_5", 1.5f, false, 0.2f},
    {"speed_1_5_conveyor", 1.5f, true, 0.15f},
};
INSTANTIATE_TEST_SUITE_P(Cases, ClimberJumpDuration, ::testing::ValuesIn(kDurationCases),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(ClimberCoreTest, JumpReleasesBothHands) {
  ThrowableItem* item = Handhold({0, 2, 0}, {}, true, false);
  ClimberTestAccess::setLastItem(*climber, item);
  // Both weights start at 1 so that a release can be seen. Seven frames are well short of the 0.3
  // s jump, so the hands must let go early in the flight and not on landing.
  ik->solver.leftHandEffector.positionWeight = 1;
  ik->solver.rightHandEffector.positionWeight = 1;
  climber->Jump();
  Frames(7);  // 0.117 s
  EXPECT_FLOAT_EQ(ik->solver.leftHandEffector.positionWeight, 0);
  EXPECT_FLOAT_EQ(ik->solver.rightHandEffector.positionWeight, 0);
}

// ---- hold ----

TEST_F(ClimberCoreTest, HoldItemPutsTheHandOnTheAnchorOfTheJump) {
  ThrowableItem* item = Handhold({0, 2, 0}, {}, true, false);
  ClimberTestAccess::setLastItem(*climber, item);
  climber->currentlyAnimatingToJump = true;
  ClimberTestAccess::currentLeft(*climber) = false;
  ClimberTestAccess::near(*climber) = false;

  // With applyIk off the jump flag is still cleared, but the rigging gets no target. With it on,
  // near picks between FarRightHand and RightHand, and calling again replaces the earlier target.
  climber->AnimateItem();
  EXPECT_FALSE(climber->currentlyAnimatingToJump);
  EXPECT_EQ(ClimberRiggingTestAccess::rightTarget(*rigging), nullptr) << "IK is off unless the level enables it";

  climber->applyIk = true;
  climber->AnimateItem();
  EXPECT_EQ(ClimberRiggingTestAccess::rightTarget(*rigging), item->GetData()->FarRightHand.get());
  ClimberTestAccess::near(*climber) = true;
  climber->AnimateItem();
  EXPECT_EQ(ClimberRiggingTestAccess::rightTarget(*rigging), item->GetData()->RightHand.get());
}

TEST_F(ClimberCoreTest, HoldCompletedChainsIntoTheNextJump) {
  ThrowableItem* current = Handhold({0, 0, 0}, {}, true, false);
  climber->Charge(current);
  // Switched off beforehand to show that HoldCompleted is what allows throwing again.
  thrower->canThrowObjects = false;
  // Listed without an event, so only the search made by HoldCompleted itself can find it.
  ThrowableItem* next = Handhold({0.2f, 0.6f, 0});

  climber->HoldCompleted();
  EXPECT_TRUE(log.Contains("Hold Completed"));
  EXPECT_TRUE(thrower->canThrowObjects);
  EXPECT_EQ(last(), next);
  EXPECT_TRUE(Param("HoldFast"));
  EXPECT_FLOAT_EQ(animator->speed, 1.1f);
  EXPECT_FALSE(ClimberTestAccess::isAnimatonEnded(*climber)) << "charging again";
  EXPECT_FALSE(capsule->enabled()) << "the chained charge switched the body collider off again";

  // Nothing left in reach: the climber rests on `next` with its body collider on.
  climber->HoldCompleted();
  EXPECT_TRUE(ClimberTestAccess::isAnimatonEnded(*climber));
  EXPECT_TRUE(capsule->enabled());
  // A new placement while idle starts a normal jump.
  Place(Handhold({0, 1.2f, 0}));
  EXPECT_FLOAT_EQ(animator->speed, 1.0f);
}

TEST_F(ClimberCoreTest, PlacementsWhileBusyAreIgnored) {
  ThrowableItem* current = Handhold({0, 0, 0}, {}, true, false);
  climber->Charge(current);
  ThrowableItem* next = Handhold({0.2f, 0.6f, 0});
  // The handhold is in reach, so only the running charge holds the climber back. It stays in the
  // list for the search that follows the hold.
  Place(next);
  EXPECT_EQ(last(), current) << "the charge toward the first handhold is still running";
}

TEST_F(ClimberCoreTest, TheEndPointClimbsOutInsteadOfHolding) {
  ThrowableItem* current = Handhold({0, 0, 0}, {}, true, false);
  HoldingAt(current, true);
  ThrowableItem* end = EndPoint({0, 0.8f, 0});
  // At the same height as the current handhold this can never be chosen; it is raised only to
  // start the search that finds the end point.
  Place(Handhold({0.3f, 0, 0}));
  ASSERT_EQ(last(), end);
  climber->Jump();
  // Reaching the end point blocks the animator driver instead of firing Hold, so the wait is on
  // that flag.
  ASSERT_GT(RunUntil([&] { return TavloGames::ClimberAnimatorControllerTestAccess::blocked(*driver); }, 1.0f / 60, 1),
            0);
  EXPECT_FALSE(Param("Hold"));
  EXPECT_TRUE(Param("ToClimb"));
  climber->HoldCompleted();
  EXPECT_FALSE(ClimberTestAccess::isAnimatonEnded(*climber)) << "no further search after the end point";
}

// ---- top trigger ----

TEST_F(ClimberCoreTest, NothingMovesAfterTheTopTrigger) {
  ThrowableItem* current = Handhold({0, 0, 0}, {}, true, false);
  HoldingAt(current, true);
  climber->ColliderCollisionedClimbOut();
  EXPECT_FALSE(climber->IsJumpable);
  EXPECT_TRUE(TavloGames::ClimberAnimatorControllerTestAccess::blocked(*driver));
  const Vec3 before = climberObj->transform().position();
  // Every way into a jump is tried in turn: a placement, a direct search, a charge and the jump
  // itself. Each has to respect the top trigger by itself, since callers can enter at any of them.
  Place(Handhold({0.2f, 0.6f, 0}));
  climber->CheckForJumpOnConveyor();
  climber->Charge(Handhold({0.2f, 0.7f, 0}, {}, true, false));
  climber->Jump();
  // Half a second of frames would reveal a move that one of the calls had started.
  Frames(30);
  EXPECT_EQ(last(), current);
  EXPECT_EQ(climberObj->transform().position(), before);
  EXPECT_FALSE(Param("Charge"));
  EXPECT_FALSE(Param("Jump"));
}

// ---- death ----

TEST_F(ClimberCoreTest, DieOnceAndLoseOneSecondLater) {
  const float z = climberObj->transform().position().z;
  climber->Die();
  climber->Die();
  EXPECT_TRUE(climber->IsDead);
  EXPECT_TRUE(Param("Die"));
  const std::vector<std::string> lines = log.lines();
  // The second call must return before it logs, moves the body or schedules another loss.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "Die"), 1);
  EXPECT_TRUE(climber->IsJumpable) << "death does not stop a jump in flight";

  Frames(13);  // 0.217 s
  EXPECT_NEAR(climberObj->transform().position().z, z - 0.3f, 1e-5f) << "falls back off the wall";
  // The checks sit on both sides of the one-second delay: 13 + 45 = 58 frames are 0.967 s, and
  // three more make 1.017 s.
  Frames(45);  // 0.967 s
  EXPECT_TRUE(ended.empty());
  Frames(3);  // 1.017 s
  EXPECT_EQ(ended, std::vector<bool>{false});
  EXPECT_FALSE(TavloGames::GameManager::IsGamePlaying);
  // Two more seconds leave ample time for a second loss to show up if one had been scheduled.
  Frames(120);
  EXPECT_EQ(ended.size(), 1u) << "a second Die scheduled nothing";
}

TEST_F(ClimberCoreTest, DeadClimberLooksForNothing) {
  ThrowableItem* current = Handhold({0, 0, 0}, {}, true, false);
  HoldingAt(current, true);
  climber->Die();
  // A rise of 0.6 would normally be taken, so only the death can be what stops the search.
  Place(Handhold({0.2f, 0.6f, 0}));
  EXPECT_EQ(last(), current);
}

// GetHand looks at the current side on each call, so a caller that keeps the result across a
// charge may hold the wrong hand.
TEST_F(ClimberCoreTest, HandFollowsTheLatestHold) {
  ClimberTestAccess::currentLeft(*climber) = true;
  EXPECT_EQ(climber->GetHand(), rig->GetBone(HumanBone::LeftHand));
  ClimberTestAccess::currentLeft(*climber) = false;
  EXPECT_EQ(climber->GetHand(), rig->GetBone(HumanBone::RightHand));
}

TEST_F(ClimberCoreTest, StartUpLinksCameraParentAndLookTarget) {
  EXPECT_EQ(climber->normalParent(), &root->transform());
  EXPECT_EQ(camera->playerAnimatorTarget.get(), climberObj);
  EXPECT_EQ(camera->playerRagdollTarget.get(), climber->playerHips.get());
  EXPECT_FLOAT_EQ(camera->FollowSpeed, 9);
  // A second subscription would make each placement run the search twice.
  EXPECT_EQ(thrower->onItemPlaced.listenerCount(), 1u);
}

TEST_F(ClimberCoreTest, AJumpOffAConveyorDetachesTheCharacterRoot) {
  GameObject& belt = world.CreateObject("Belt");
  // Puts the character under the belt, as when riding on it, so a detach can be seen in the
  // parent.
  root->transform().SetParent(&belt.transform());
  ThrowableItem* current = Handhold({0, 0, 0}, {}, true, false);
  HoldingAt(current, true);
  climber->SetIsOnConveyor(true);
  ThrowableItem* onBelt = Handhold({0, 0.5f, 0});
  // The next handhold is on a conveyor too, so the climber must keep both its conveyor state and
  // its parent.
  onBelt->IsOnConveyor = true;
  climber->CheckForJumpOnConveyor();
  EXPECT_TRUE(climber->IsOnConveyor());
  EXPECT_EQ(root->transform().parent(), &belt.transform());

  // Frees the climber by hand so the placement is acted on. The new handhold is not on a conveyor,
  // so the state is cleared and the root ends with no parent at all.
  ClimberTestAccess::isAnimatonEnded(*climber) = true;
  Place(Handhold({0, 1.0f, 0}));
  EXPECT_FALSE(climber->IsOnConveyor());
  EXPECT_EQ(root->transform().parent(), nullptr);
}

}  // namespace
}  // namespace th::test
