/*
 * Drives spiders and snakes through a simulated world, frame by frame, and checks where they
 * stand, whether "Run" is on, how often they punch and whether the climber dies. Most tests follow
 * one path: place a creature, start it with `Run` or through its group's `Triggered`, advance
 * frames, then read the state back. Those that predict an exact position replay the random
 * generator first, because the crawl jitters its aim. The crawl works in pairs of frames, one that
 * moves and one that checks, so the expected numbers count moves rather than frames. Later tests
 * cover the snake's side run, knocking off, groups and the homing tween.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "climber/ClimberAnimationEvents.h"
#include "hazards/SpiderEnemyFixture.h"
#include "platform/Random.h"

namespace th::test {
namespace {

class SpiderTest : public SpiderEnemyFixture {
 protected:
  // The positions after each of `n` frames.
  std::vector<Vec3> Track(const Spider& s, int n, float dt = kDt) {
    // Steps the shared world itself, so every other object ages by `n` frames as well. Entry 0 is
    // the position after the first frame, not the starting position.
    std::vector<Vec3> out;
    for (int i = 0; i < n; ++i) {
      world.Frame(dt);
      out.push_back(At(s));
    }
    return out;
  }
  // The index of the first frame whose position differs from the one before.
  static int FirstMove(const std::vector<Vec3>& track, Vec3 from) {
    // Compares exactly, without a tolerance, since a frame without a move leaves the same bits
    // behind. Callers assert a result above 0, which rules out the -1 for no move and keeps
    // `track[first - 1]` valid.
    for (size_t i = 0; i < track.size(); ++i) {
      if (track[i] != from) return static_cast<int>(i);
      from = track[i];
    }
    return -1;
  }
  // Runs frames until the spider first moves (its segment's second move step).
  bool ToFirstMove(const Spider& s, int limit = 60) {
    // The first move step has its timer at 0 and leaves the spider in place, so a visible change
    // means the second step has just run. Callers count their moves on from 3 for that reason.
    const Vec3 from = At(s);
    for (int i = 0; i < limit; ++i) {
      world.Frame(kDt);
      if (At(s) != from) return true;
    }
    return false;
  }
  static void ExpectNear(Vec3 actual, Vec3 expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
  }
};

// ---- creation ----

struct SpiderSpeedCase {
  // The name becomes the test's suffix, so googletest needs it unique and made of letters, digits
  // or underscores.
  const char* name;
  bool snake, justMove;
  // `levelSpeed` is what the setup asks for and `speed` is what must remain after creation. They
  // differ only for the crawling snake, which goes from 3 to 0.22.
  float levelSpeed, speed;
  bool animatorOnChild;
};

class SpiderSpeedTest : public SpiderEnemyFixture, public ::testing::WithParamInterface<SpiderSpeedCase> {};

TEST_P(SpiderSpeedTest, CreationPicksTheSpeedAndTheAnimator) {
  const SpiderSpeedCase& c = GetParam();
  Spider& s = MakeSpider(Group(), SpiderSetup{{0, 0, -0.1f}, c.levelSpeed, c.snake, c.justMove});
  EXPECT_FLOAT_EQ(s.speed, c.speed);
  // Has to be an ASSERT, as the next line dereferences the animator. That line then compares
  // owners: a snake's animator sits on another object than the snake component, a spider's on the
  // same one.
  ASSERT_NE(SpiderTestAccess::anim(s), nullptr);
  EXPECT_EQ(&SpiderTestAccess::anim(s)->gameObject() != &s.gameObject(), c.animatorOnChild);
}

// The four rows cover both flags in every combination. `justMove` makes no difference to a spider,
// but it decides whether a snake keeps the level's speed.
INSTANTIATE_TEST_SUITE_P(Kinds, SpiderSpeedTest,
                         ::testing::Values(SpiderSpeedCase{"Spider", false, false, 3, 3, false},
                                           SpiderSpeedCase{"SpiderFlaggedJustMove", false, true, 3, 3, false},
                                           SpiderSpeedCase{"CrawlingSnake", true, false, 3, 0.22f, true},
                                           SpiderSpeedCase{"RunningSnake", true, true, 3, 3, true}),
                         [](const ::testing::TestParamInfo<SpiderSpeedCase>& info) {
                           return std::string(info.param.name);
                         });

// ---- the crawl ----

TEST_F(SpiderTest, IdleUntilRunAndThenOnlyOneStepInTwoFramesMoves) {
  Spider& s = MakeSpider(Group(), SpiderSetup{{-1.5f, 2.3f, -0.1f}, 10});
  const Vec3 start = At(s);
  for (const Vec3& p : Track(s, 30)) EXPECT_EQ(p, start);  // never triggered
  EXPECT_FALSE(Running(s));

  s.Run(nullptr);
  EXPECT_TRUE(Running(s));
  const std::vector<Vec3> track = Track(s, 40);
  // `first` counts from 0, so the frames elapsed by then are `first + 1`. That is why the time
  // check below adds one.
  const int first = FirstMove(track, start);
  ASSERT_GT(first, 0);
  // Not before the 0.26 s turn toward the first segment is over.
  EXPECT_GE((first + 1) * kDt, 0.26f);
  // Five moves of the first segment (a re-aim would stand still).
  for (int i = first; i < first + 10; i += 2) {
    EXPECT_NE(track[i], track[i - 1]) << "move frame " << i;
    EXPECT_EQ(track[i + 1], track[i]) << "check frame " << i + 1;
  }
}

TEST_F(SpiderTest, FirstSegmentHeadsToTheHandsXAtItsOwnHeight) {
  const Vec3 spiderStart(-1.5f, 2.3f, -0.1f);
  // Draws the numbers the spider will draw, then seeds again so that it gets the same ones. The
  // order and ranges of the draws must match the crawl's own, x jitter before y jitter, or `end`
  // is wrong.
  Random::Seed(7);
  const float jitterX = Random::Range(-0.15f, 0.15f);
  const float jitterY = Random::Range(-0.1f, 0.4f);
  Random::Seed(7);
  Spider& s = MakeSpider(Group(), SpiderSetup{spiderStart, 10});
  // Only x comes from the hand. Height starts from the spider's own y plus a jitter of -0.1 to
  // 0.4, and z stays on the spider's plane.
  const Vec3 end(Hand().x + jitterX, spiderStart.y + jitterY, spiderStart.z);

  s.Run(nullptr);
  const std::vector<Vec3> track = Track(s, 30);
  const int first = FirstMove(track, spiderStart);
  // The second move stands at 10 * kDt of the segment. The third is two frames later, because a
  // check frame lies between moves, and stands at 20 * kDt.
  ASSERT_GT(first, 0);
  // The timer stood at 0 on the segment's first move, at speed x frame time on its second.
  ExpectNear(track[first], spiderStart + (end - spiderStart) * (10 * kDt), "second move");
  ExpectNear(track[first + 2], spiderStart + (end - spiderStart) * (20 * kDt), "third move");
  EXPECT_FLOAT_EQ(track[first].z, spiderStart.z);
}

TEST_F(SpiderTest, ReaimsAtTheHandOnceTheSegmentTimerPassesEightyFivePercent) {
  const Vec3 spiderStart(-2, 2.3f, -0.1f);
  Random::Seed(11);
  // The first two draws belong to the opening segment and are thrown away here. They still have to
  // be made, so that the third draw is the one the re-aim uses.
  Random::Range(-0.15f, 0.15f);
  Random::Range(-0.1f, 0.4f);
  const float reaimJitter = Random::Range(-0.15f, 0.15f);
  Random::Seed(11);
  // 0.15 of the segment per move keeps the timer clear of the 0.5 and 0.85 edges.
  Spider& s = MakeSpider(Group(), SpiderSetup{spiderStart, 9});
  s.Run(nullptr);
  ASSERT_TRUE(ToFirstMove(s));
  // That was the second move step; now the climber moves right.
  climberObj->transform().setPosition({1.3f, 2, -0.22f});
  const Vec3 hand = Hand();
  // Moves 3 to 6 run the timer up to 0.9; move 7 re-aims and stands still.
  Vec3 reaimFrom;
  // Move n places the spider at (n - 1) * 0.15 of the segment, so move 6 leaves it at 0.75 and
  // raises the timer to 0.9. Move 7 finds 0.9 above 0.85 and spends its step on choosing a new
  // segment. Each pass runs two frames, one move and one check.
  for (int move = 3; move <= 7; ++move) {
    Track(s, 2);
    if (move == 6) reaimFrom = At(s);
  }
  ExpectNear(At(s), reaimFrom, "re-aim step keeps its place");
  // The new segment takes the hand's height without a y jitter, unlike the first one, so a single
  // draw is enough to predict it.
  const Vec3 end(hand.x + reaimJitter, hand.y, spiderStart.z);
  Track(s, 2);
  ExpectNear(At(s), reaimFrom + (end - reaimFrom) * (9 * kDt), "first move of the new segment");
}

TEST_F(SpiderTest, SpiderFarBelowTheClimberClimbsStraightUpPastTheHand) {
  const Vec3 spiderStart(-1, 0.5f, -0.1f);
  Random::Seed(5);
  Random::Range(-0.15f, 0.15f);
  Random::Range(-0.1f, 0.4f);
  // The third draw is the climbing segment's x jitter, after the two of the first segment.
  const float climbJitter = Random::Range(-0.15f, 0.15f);
  Random::Seed(5);
  Spider& s = MakeSpider(Group(), SpiderSetup{spiderStart, 9});
  s.Run(nullptr);
  ASSERT_TRUE(ToFirstMove(s));
  // Move 5 has the timer at 0.6, past one half, with the spider 1.5 below
  // the climber: a climbing segment from where move 4 left it.
  Vec3 climbFrom;
  // Move 4 stands at 0.45, below one half, and move 5 comes to 0.6, which lets the climb start
  // before the usual 0.85. The position after move 4 is thus the start of the climb.
  for (int move = 3; move <= 5; ++move) {
    Track(s, 2);
    if (move == 4) climbFrom = At(s);
  }
  ExpectNear(At(s), climbFrom, "climbing segment starts in place");
  // The climb goes up from the spider's own x rather than the hand's, and ends 0.6 above the hand.
  const Vec3 end(climbFrom.x + climbJitter, Hand().y + 0.6f, spiderStart.z);
  Track(s, 2);
  ExpectNear(At(s), climbFrom + (end - climbFrom) * (9 * kDt), "first climbing move");
}

// The check step measures from where the spider stood before its latest move;
// at speed 0 it never leaves its start, so the offsets below are exact.
struct SpiderReachCase {
  const char* name;
  bool snake;
  // Offset from the hand to the spider's start, so the cases hold wherever the fixture puts the
  // hand.
  Vec3 fromHand;
  bool kills;
  bool strikes;
};

class SpiderReachTest : public SpiderEnemyFixture, public ::testing::WithParamInterface<SpiderReachCase> {};

TEST_P(SpiderReachTest, KillsOnlyWithinReachAndStrikesJustOutsideIt) {
  const SpiderReachCase& c = GetParam();
  SpiderController& group = Group();
  // The start is taken from the hand's place at this moment. The climber is not moved afterwards,
  // so the offset stays as given.
  Spider& s = MakeSpider(group, SpiderSetup{Hand() + c.fromHand, 0, c.snake, false});
  s.speed = 0;  // the crawling snake's forced 0.22 would creep
  group.Triggered();
  Frames(60);
  EXPECT_EQ(climber->IsDead, c.kills);
  EXPECT_EQ(LogCount("Kill"), c.kills ? 1 : 0);
  EXPECT_EQ(Running(s), !c.kills);
  if (c.kills) {
    // A killing spider punches exactly once and a snake not at all. Without a kill the checks go
    // on and may punch again, so the other branch only tells none from some.
    EXPECT_EQ(Punches(s), c.snake ? 0 : 1);
  } else {
    EXPECT_EQ(Punches(s) > 0, c.strikes);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Thresholds, SpiderReachTest,
    ::testing::Values(SpiderReachCase{"WellWithinReach", false, {0.3f, 0.2f, 0}, true, false},
                      SpiderReachCase{"JustInsideFortyFiveHundredths", false, {0.39f, 0.22f, 0}, true, false},
                      SpiderReachCase{"DepthDoesNotCount", false, {0.3f, -0.2f, 0.8f}, true, false},
                      SpiderReachCase{"StrikeRingPunchesWithoutKilling", false, {0.39f, 0.24f, 0}, false, true},
                      SpiderReachCase{"StrikeBelowTheHand", false, {-0.39f, -0.24f, 0}, false, true},
                      SpiderReachCase{"TooFarSidewaysDoesNothing", false, {0.41f, 0, 0}, false, false},
                      SpiderReachCase{"TooHighDoesNothing", false, {0, 0.26f, 0}, false, false},
                      SpiderReachCase{"SnakeKillsWithoutAPunch", true, {0.3f, 0.2f, 0}, true, false},
                      SpiderReachCase{"SnakeNeverStrikes", true, {0.39f, 0.24f, 0}, false, false}),
    [](const ::testing::TestParamInfo<SpiderReachCase>& info) { return std::string(info.param.name); });

TEST_F(SpiderTest, ReachWithRunAlreadyOffEndsTheCrawlWithoutKilling) {
  Spider& s = MakeSpider(Group(), SpiderSetup{Hand() + Vec3(0.2f, 0, 0), 0});
  s.Run(nullptr);
  // Turns the flag off behind the routine's back, while the spider is well within reach at 0.2. A
  // check that finds the hand must then end the routine instead of killing.
  AnimOf(s).SetBool("Run", false);
  Frames(30);
  EXPECT_FALSE(climber->IsDead);
  // The routine is over: "Run" back on changes nothing.
  AnimOf(s).SetBool("Run", true);
  Frames(30);
  EXPECT_FALSE(climber->IsDead);
}

TEST_F(SpiderTest, CrawlingSpiderCatchesTheHandAndItsGroupKills) {
  SpiderController& group = Group();
  Spider& s = MakeSpider(group, SpiderSetup{{-1.2f, 2.6f, -0.1f}, 2});
  group.Triggered();
  float t = 0;
  // The time limit of 10 seconds keeps a spider that never arrives from hanging the test. The
  // ASSERT after the loop turns that into a failure.
  while (!climber->IsDead && t < 10) {
    world.Frame(kDt);
    t += kDt;
  }
  ASSERT_TRUE(climber->IsDead);
  // Measured with the depth taken out, as the reach check does. The limit is wider than the 0.45
  // reach because the check uses the position before the latest move, so the spider may stand a
  // little elsewhere by now.
  EXPECT_LT(math::Distance(At(s), Vec3(Hand().x, Hand().y, At(s).z)), 0.6f);
  EXPECT_FALSE(Running(s));
  EXPECT_TRUE(log.Contains("Triggered : Spiders"));
  // Stopped with its group: it stays where it caught the hand.
  const Vec3 caught = At(s);
  Frames(30);
  EXPECT_EQ(At(s), caught);
  EXPECT_GE(Punches(s), 1);
}

TEST_F(SpiderTest, CrawlingSnakeMovesAtTwentyTwoHundredthsWhateverTheLevelSays) {
  const Vec3 start(-1.5f, 2.3f, -0.1f);
  Random::Seed(3);
  const float jitterX = Random::Range(-0.15f, 0.15f);
  const float jitterY = Random::Range(-0.1f, 0.4f);
  Random::Seed(3);
  // Asks for speed 10, which creation replaces with 0.22. A visible move then covers 0.22 * kDt of
  // the segment, under half a hundredth, instead of a sixth.
  Spider& s = MakeSpider(Group(), SpiderSetup{start, 10, true, false});
  const Vec3 end(Hand().x + jitterX, start.y + jitterY, start.z);
  s.Run(nullptr);
  const std::vector<Vec3> track = Track(s, 30);
  const int first = FirstMove(track, start);
  ASSERT_GT(first, 0);
  ExpectNear(track[first], start + (end - start) * (0.22f * kDt), "second move");
  EXPECT_EQ(track[first + 1], track[first]);
  // Each move faces the segment's end at once: forward along the wall, back out of it.
  const Vec3 toEnd = glm::normalize(end - track[first]);
  EXPECT_GT(glm::dot(s.transform().forward(), toEnd), 0.999f);
  EXPECT_GT(glm::dot(s.transform().up(), Vec3(0, 0, -1)), 0.999f);
}

// ---- the side run ----

class SnakeRunTest : public SpiderEnemyFixture {
 protected:
  // Exact in binary, so the run's timer hits 1 exactly.
  static constexpr float kRunDt = 1.0f / 64;
};

struct SnakeSideCase {
  float x;
  float direction;
};

class SnakeSideTest : public SnakeRunTest, public ::testing::WithParamInterface<SnakeSideCase> {};

TEST_P(SnakeSideTest, RunsTowardTheFarSideOfTheWall) {
  const SnakeSideCase& c = GetParam();
  // Puts the climber at height 6, far above the snake's path at 0.5, so that no kill cuts the run
  // short.
  climberObj->transform().setPosition({0, 6, -0.22f});
  Spider& s = MakeSpider(Group(), SpiderSetup{{c.x, 0.5f, -0.1f}, 1, true, true});
  s.Run(nullptr);
  Frames(40, kRunDt);
  const Vec3 at = At(s);
  // The timer gains 1/64 a frame and the run spans 10 units, so 4.5 units take 29 steps. Forty
  // frames leave 11 to spare for the start.
  EXPECT_GT((at.x - c.x) * c.direction, 4.5f);
  EXPECT_FLOAT_EQ(at.y, 0.5f);
  EXPECT_GT(glm::dot(s.transform().forward(), Vec3(c.direction, 0, 0)), 0.999f);
}

// The side is chosen by the sign of x: left of the middle runs right, and right of it runs left.
// Exactly 0 counts as the right side.
INSTANTIATE_TEST_SUITE_P(Sides, SnakeSideTest,
                         ::testing::Values(SnakeSideCase{-0.01f, 1}, SnakeSideCase{0, -1}, SnakeSideCase{0.01f, -1}));

TEST_F(SnakeRunTest, CoversTenUnitsAndStaysWithRunStillOn) {
  climberObj->transform().setPosition({0, 6, -0.22f});
  Spider& s = MakeSpider(Group(), SpiderSetup{{0, 0.5f, -0.1f}, 1, true, true});
  s.Run(nullptr);
  Frames(100, kRunDt);
  const Vec3 end = At(s);
  // Its last step set the timer's 63/64: the routine ends before another.
  EXPECT_NEAR(end.x, -10 * 63.0f / 64, 1e-4f);
  Frames(20, kRunDt);
  EXPECT_EQ(At(s), end);
  EXPECT_TRUE(Running(s));
  EXPECT_FALSE(climber->IsDead);
}

struct SnakeKillCase {
  const char* name;
  Vec3 climberAt;
  bool dies;
};

class SnakeKillTest : public SnakeRunTest, public ::testing::WithParamInterface<SnakeKillCase> {};

TEST_P(SnakeKillTest, KillsAClimberOnItsPathOnlyWhileTheRunLasts) {
  const SnakeKillCase& c = GetParam();
  climberObj->transform().setPosition(c.climberAt);
  SpiderController& group = Group();
  Spider& s = MakeSpider(group, SpiderSetup{{0, 0.5f, -0.1f}, 1, true, true});
  group.Triggered();
  Frames(120, kRunDt);
  EXPECT_EQ(climber->IsDead, c.dies);
  // The run's kill changes no animation parameter.
  EXPECT_EQ(Running(s), !c.dies);
  EXPECT_EQ(Punches(s), 0);
}

INSTANTIATE_TEST_SUITE_P(Path, SnakeKillTest,
                         ::testing::Values(SnakeKillCase{"MidRun", {-5, 0.5f, -0.22f}, true},
                                           SnakeKillCase{"JustAboveThePath", {-5, 0.79f, -0.22f}, true},
                                           SnakeKillCase{"TooHighAbove", {-5, 0.81f, -0.22f}, false},
                                           SnakeKillCase{"AtTheRunsEnd", {-10, 0.5f, -0.22f}, false},
                                           SnakeKillCase{"BehindItsStart", {1, 0.5f, -0.22f}, false}),
                         [](const ::testing::TestParamInfo<SnakeKillCase>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(SnakeRunTest, RunTwiceDrivesTheSnakeWithTwoRoutines) {
  climberObj->transform().setPosition({0, 6, -0.22f});
  Spider& once = MakeSpider(Group("Once"), SpiderSetup{{0, 0.5f, -0.1f}, 1, true, true});
  Spider& twice = MakeSpider(Group("Twice"), SpiderSetup{{0, 1.5f, -0.1f}, 1, true, true});
  once.Run(nullptr);
  twice.Run(nullptr);
  // After 32 frames the first run has carried both snakes left of the middle. The second `Run`
  // therefore starts from a negative x, which makes it head right.
  Frames(32, kRunDt);
  twice.Run(nullptr);
  // The first run of each is over by frame 71; the second of `twice` goes on.
  Frames(48, kRunDt);
  const Vec3 onceAt = At(once);
  const Vec3 twiceAt = At(twice);
  // At frame 81 only the second routine of `twice` is alive, 49 frames into its run. `once` shows
  // that a single routine has stopped by now.
  Frames(1, kRunDt);
  EXPECT_EQ(At(once), onceAt);
  // The second run chose its side where the first had taken it: it goes back right.
  EXPECT_GT(At(twice).x, twiceAt.x);
}

// ---- knocked off ----

TEST_F(SpiderTest, KnockedOffSpiderFallsAndIgnoresRunAndASecondKnock) {
  Spider& s = MakeSpider(Group(), SpiderSetup{{-1, 2.3f, -0.1f}, 10});
  s.Run(nullptr);
  Frames(20);
  auto* body = s.gameObject().GetComponent<Rigidbody>();
  body->setMass(50);  // keeps the spin under the solver's clamp, where a second kick would show
  s.EnableRigid();
  EXPECT_TRUE(s.dead);
  EXPECT_TRUE(SpiderTestAccess::rigidEnabled(s));
  EXPECT_FALSE(Running(s));
  EXPECT_FALSE(body->isKinematic());

  world.Frame(1.0f / 50);
  const float spinAfterOne = body->angularVelocity().y;
  EXPECT_LT(spinAfterOne, 0);  // the (0, -180, 0) torque
  s.EnableRigid();
  world.Frame(1.0f / 50);
  // Both spins are negative, so greater means slower. If one kick gave -2, the bound would be -3,
  // and a second kick would take it to about -4 and fail here.
  EXPECT_GT(body->angularVelocity().y, 1.5f * spinAfterOne);

  s.Run(nullptr);
  EXPECT_FALSE(Running(s));
  const float y = At(s).y;
  Frames(30);
  EXPECT_LT(At(s).y, y - 0.1f);  // gravity, not a crawl
}

TEST_F(SpiderTest, KnockOffStopsACrawlBeforeItsCheck) {
  Spider& s = MakeSpider(Group(), SpiderSetup{Hand() + Vec3(0.2f, 0, 0), 0});
  s.Run(nullptr);
  // The spider stands 0.2 from the hand, where a crawl left alone would kill at its check. The
  // climber's survival shows that the routine was stopped.
  s.EnableRigid();
  Frames(40);
  EXPECT_FALSE(climber->IsDead);
}

// ---- groups ----

TEST_F(SpiderTest, TriggeredRunsEverySpiderOfTheGroupTowardTheCurrentHand) {
  SpiderController& group = Group();
  Spider& a = MakeSpider(group, SpiderSetup{{-2, 2.5f, -0.1f}, 1});
  Spider& b = MakeSpider(group, SpiderSetup{{2, 2.5f, -0.1f}, 1});
  Spider& other = MakeSpider(Group("Other"), SpiderSetup{{2, 4, -0.1f}, 1});
  // Chooses the left hand before the trigger, so the target read right after it shows that the
  // hand is looked up at trigger time.
  ClimberTestAccess::currentLeft(*climber) = true;
  group.Triggered();
  EXPECT_EQ(LogCount("Triggered : Spiders"), 1);
  EXPECT_TRUE(Running(a));
  EXPECT_TRUE(Running(b));
  EXPECT_FALSE(Running(other));
  EXPECT_EQ(SpiderTestAccess::target(a), leftHand);
  // Every move refreshes the target: the climber's hand changes, the spider follows.
  ClimberTestAccess::currentLeft(*climber) = false;
  Frames(20);
  EXPECT_EQ(SpiderTestAccess::target(a), rightHand);
  EXPECT_EQ(SpiderTestAccess::target(b), rightHand);
}

TEST_F(SpiderTest, KillStopsOnlyTheGroupsOwnSpiders) {
  SpiderController& near = Group("Near");
  Spider& biter = MakeSpider(near, SpiderSetup{Hand() + Vec3(0.2f, 0, 0), 0});
  Spider& sibling = MakeSpider(near, SpiderSetup{{-3, 1, -0.1f}, 1});
  SpiderController& far = Group("Far");
  Spider& stranger = MakeSpider(far, SpiderSetup{{3, 1, -0.1f}, 1});
  near.Triggered();
  far.Triggered();
  Frames(30);
  ASSERT_TRUE(climber->IsDead);
  EXPECT_FALSE(Running(biter));
  EXPECT_FALSE(Running(sibling));
  EXPECT_TRUE(Running(stranger));
  const Vec3 siblingAt = At(sibling);
  const Vec3 strangerAt = At(stranger);
  // Four frames hold two move steps, enough for the stranger to change place while the sibling,
  // stopped along with its group, must not.
  Frames(4);
  EXPECT_EQ(At(sibling), siblingAt);
  EXPECT_NE(At(stranger), strangerAt);
}

TEST_F(SpiderTest, TwoSpidersInReachOnOneFrameKillOnce) {
  SpiderController& group = Group();
  MakeSpider(group, SpiderSetup{Hand() + Vec3(0.2f, 0, 0), 0});
  // The two spiders mirror each other at 0.2 from the hand and start together, so their checks
  // fall on the same frame. The second must find the climber already dead and add neither a "Kill"
  // nor a "Die".
  MakeSpider(group, SpiderSetup{Hand() + Vec3(-0.2f, 0, 0), 0});
  group.Triggered();
  Frames(30);
  EXPECT_TRUE(climber->IsDead);
  EXPECT_EQ(LogCount("Kill"), 1);
  EXPECT_EQ(LogCount("Die"), 1);
}

TEST_F(SpiderTest, ClimbOutKnocksEverySpiderOffTriggeredOrNot) {
  SpiderController& crawling = Group("Crawling");
  Spider& a = MakeSpider(crawling, SpiderSetup{{-2, 1, -0.1f}, 1});
  Spider& idle = MakeSpider(Group("Idle"), SpiderSetup{{2, 4, -0.1f}, 1});
  crawling.Triggered();
  Frames(20);
  // The climb-out arrives as an animation event on a child of the climber. `idle` belongs to a
  // group that was never triggered, and has to fall too.
  auto* events =
      world.CreateObject("Model", &climberObj->transform()).AddComponent<TavloGames::ClimberAnimationEvents>();
  events->ClimbExitUp();
  for (Spider* s : {&a, &idle}) {
    EXPECT_TRUE(s->dead);
    EXPECT_FALSE(Running(*s));
    EXPECT_FALSE(s->gameObject().GetComponent<Rigidbody>()->isKinematic());
  }
}

// ---- the tween-driven homing ----

TEST_F(SpiderTest, CheckerStartedByNameTweensToTheHandAndKills) {
  SpiderController& group = Group();
  Spider& s = MakeSpider(group, SpiderSetup{Hand() + Vec3(-1.2f, -0.6f, 0.1f), 10});
  // Starts the routine by its name, with neither `Run` nor the group's trigger. "Run" must come on
  // all the same, so the routine sets it itself.
  ASSERT_TRUE(s.Call("Checker"));
  EXPECT_TRUE(Running(s));
  float t = 0;
  while (!climber->IsDead && t < 8) {
    world.Frame(kDt);
    t += kDt;
  }
  EXPECT_TRUE(climber->IsDead);
  EXPECT_TRUE(log.Contains("Spider Distance : "));
  EXPECT_EQ(LogCount("Spider Will Kill Him 1"), 1);
  EXPECT_EQ(LogCount("Spider Will Kill Him 2"), 1);
  EXPECT_FALSE(Running(s));
  EXPECT_GE(Punches(s), 1);
  // It homes on a point half a unit above the hand, in its own plane.
  EXPECT_NEAR(At(s).y, Hand().y + 0.5f, 0.15f);
}

}  // namespace
}  // namespace th::test
