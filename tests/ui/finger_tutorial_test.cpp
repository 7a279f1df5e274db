/*
 * Drives the tutorial finger through its three kinds, which two flags select. With useTut3 it
 * trails a spider until the spider dies, with useTut2 alone it waits for an enemy to die, and with
 * neither it waits for the climber to come close below it. The fixture makes one spider and one
 * enemy, Finger builds hints that know both, and the tests then change a target, run frames and
 * read the hint's active state or position.
 */
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "hazards/SpiderEnemyFixture.h"
#include "ui/FingerTutorial.h"

namespace th::test {
namespace {

// Every hint gets both the spider and the enemy, whatever its kind, so only the flags can decide
// which of them it watches.
class FingerTutorialTest : public SpiderEnemyFixture {
 protected:
  FingerTutorialTest() {
    spider = &MakeSpider(Group(), SpiderSetup{{-1, 4, -0.1f}, 1});
    enemy = MakeEnemy(false).enemy;
  }

  // A hint made in one creation batch, as a scene load would make it.
  FingerTutorial& Finger(Vec3 at, bool useTut2, bool useTut3) {
    world.BeginCreationBatch();
    GameObject& obj = world.CreateObject("Finger");
    // The position is set before the component is added, because a spider hint keeps the offset it
    // was created with.
    obj.transform().setPosition(at);
    auto* hint = obj.AddComponent<FingerTutorial>();
    hint->useTut2 = useTut2;
    hint->enemy = enemy;
    hint->useTut3 = useTut3;
    hint->spider = spider;
    // Flags and targets have to be filled in before the batch ends, so that the hint starts with
    // them in place.
    world.EndCreationBatch();
    return *hint;
  }
  static bool Shown(const FingerTutorial& f) { return f.gameObject().activeSelf(); }

  Spider* spider = nullptr;
  Enemy* enemy = nullptr;
};

// ---- the three kinds ----

enum class HintEnd { ClimberArrives, EnemyDies, SpiderDies };

class FingerKindTest : public FingerTutorialTest,
                       public ::testing::WithParamInterface<std::tuple<bool, bool, HintEnd>> {};

TEST_P(FingerKindTest, HidesOnlyWhenItsOwnConditionHolds) {
  const auto [useTut2, useTut3, end] = GetParam();
  // useTut3 wins over useTut2, so the pair (true, true) expects SpiderDies. Combined with the
  // three events this gives 12 cases, and in each the hint may hide only if the event is its own.
  const HintEnd kind = useTut3 ? HintEnd::SpiderDies : (useTut2 ? HintEnd::EnemyDies : HintEnd::ClimberArrives);
  FingerTutorial& f = Finger({1, 5, -0.5f}, useTut2, useTut3);
  Frames(3);
  ASSERT_TRUE(Shown(f));
  switch (end) {
    case HintEnd::ClimberArrives:
      // Half a unit below the hint at height 5, inside the three quarters that count as arrived.
      climberObj->transform().setPosition({1, 4.5f, -0.22f});
      break;
    case HintEnd::EnemyDies:
      enemy->dead = true;
      break;
    case HintEnd::SpiderDies:
      spider->dead = true;
      break;
  }
  Frames(1);
  EXPECT_EQ(Shown(f), end != kind);
  // Hidden for good: the frame checks stop with the object.
  if (!Shown(f)) {
    // All three conditions are undone, with the climber back 3 units below, to show that the hint
    // does not come back.
    enemy->dead = false;
    spider->dead = false;
    climberObj->transform().setPosition({0, 2, -0.22f});
    Frames(2);
    EXPECT_FALSE(Shown(f));
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, FingerKindTest,
                         ::testing::Combine(::testing::Bool(), ::testing::Bool(),
                                            ::testing::Values(HintEnd::ClimberArrives, HintEnd::EnemyDies,
                                                              HintEnd::SpiderDies)));

// ---- climb hint ----

struct ClimbHintCase {
  const char* name;
  // Height of the hint over the climber; a negative value puts the climber higher than the hint.
  float aboveClimber;
  bool shown;
};

class ClimbHintTest : public FingerTutorialTest, public ::testing::WithParamInterface<ClimbHintCase> {};

// The climber stands 1.5 to the side of the hint, so only height can matter. The bound is strict:
// at 6 - 0.75 = 5.25 the hint stays, at 0.74 below it goes, and it also goes when the climber is
// above it.
TEST_P(ClimbHintTest, StaysUntilTheClimberIsWithinThreeQuartersBelowIt) {
  const ClimbHintCase& c = GetParam();
  FingerTutorial& f = Finger({0.5f, 6, -0.5f}, false, false);
  Frames(2);
  ASSERT_TRUE(Shown(f));
  climberObj->transform().setPosition({-1, 6 - c.aboveClimber, -0.22f});
  Frames(1);
  EXPECT_EQ(Shown(f), c.shown);
}

// Heights in binary fractions where it matters, so 6 - h is exact.
INSTANTIATE_TEST_SUITE_P(
    Heights, ClimbHintTest,
    ::testing::Values(ClimbHintCase{"EightTenthsAbove", 0.8f, true}, ClimbHintCase{"ThreeQuartersAbove", 0.75f, true},
                      ClimbHintCase{"JustUnderThreeQuarters", 0.74f, false}, ClimbHintCase{"LevelWithIt", 0, false},
                      ClimbHintCase{"ClimberAbove", -0.5f, false}),
    [](const ::testing::TestParamInfo<ClimbHintCase>& info) { return std::string(info.param.name); });

// ---- spider hint ----

struct TrailCase {
  const char* name;
  float dt;
  float fraction;  // of the remaining way covered in one frame
};

class FingerTrailTest : public FingerTutorialTest, public ::testing::WithParamInterface<TrailCase> {};

// The share covered in a frame is nine times the frame time, capped at 1: 1/60 s gives 0.15, 1/30
// s gives 0.3, and 0.2 s would give 1.8 but lands on the target without overshooting.
TEST_P(FingerTrailTest, TrailsTheSpiderWithItsCreationOffsetAtItsOwnDepth) {
  const TrailCase& c = GetParam();
  const Vec3 offset(0.3f, 0.5f, -0.4f);
  FingerTutorial& f = Finger(spider->transform().position() + offset, false, true);
  // The hint already sits at its offset, so this first frame must not move it.
  world.Frame(c.dt);
  const Vec3 start = f.transform().position();
  EXPECT_NEAR(math::Distance(start, spider->transform().position() + offset), 0, 1e-5f);

  spider->transform().setPosition(spider->transform().position() + Vec3(1, -2, 0.7f));
  // Depth is left out of the target: the spider moves 0.7 in z, yet the hint must keep its own z.
  // At 1/60 s it moves 0.15 in x and -0.3 in y.
  const Vec3 target = spider->transform().position() + Vec3(offset.x, offset.y, 0);
  world.Frame(c.dt);
  const Vec3 at = f.transform().position();
  EXPECT_NEAR(at.x, start.x + (target.x - start.x) * c.fraction, 1e-5f);
  EXPECT_NEAR(at.y, start.y + (target.y - start.y) * c.fraction, 1e-5f);
  EXPECT_FLOAT_EQ(at.z, start.z);
}

INSTANTIATE_TEST_SUITE_P(FrameTimes, FingerTrailTest,
                         ::testing::Values(TrailCase{"SixtyFramesPerSecond", 1.0f / 60, 0.15f},
                                           TrailCase{"ThirtyFramesPerSecond", 1.0f / 30, 0.3f},
                                           TrailCase{"NinthOfASecondLands", 1.0f / 9, 1},
                                           TrailCase{"LongerFrameStillLands", 0.2f, 1}),
                         [](const ::testing::TestParamInfo<TrailCase>& info) { return std::string(info.param.name); });

// With both flags set the enemy's death must not hide the hint.
TEST_F(FingerTutorialTest, BothFlagsMakeASpiderHint) {
  FingerTutorial& f = Finger(spider->transform().position() + Vec3(0, 0.5f, -0.3f), true, true);
  Frames(1);
  enemy->dead = true;
  spider->transform().setPosition({2, 4, -0.1f});
  Frames(1);
  EXPECT_TRUE(Shown(f));
  EXPECT_GT(f.transform().position().x, -1);  // it follows the spider
}

// The hint tests the state of its target and not a change of it, so a target that died before the
// hint existed counts too.
TEST_F(FingerTutorialTest, AlreadyDeadTargetHidesItsHintOnTheFirstFrame) {
  spider->dead = true;
  enemy->dead = true;
  FingerTutorial& spiderHint = Finger({0, 4, -0.5f}, false, true);
  FingerTutorial& enemyHint = Finger({1, 4, -0.5f}, true, false);
  Frames(1);
  EXPECT_FALSE(Shown(spiderHint));
  EXPECT_FALSE(Shown(enemyHint));
}

TEST_F(FingerTutorialTest, KnockingTheSpiderOffHidesItsHint) {
  FingerTutorial& f = Finger(spider->transform().position() + Vec3(0, 0.5f, -0.3f), false, true);
  Frames(2);
  // The test does not set dead itself; knocking the spider off has to be enough.
  spider->EnableRigid();
  Frames(1);
  EXPECT_FALSE(Shown(f));
}

}  // namespace
}  // namespace th::test
