/*
 * Builds three small scene props on test objects, runs world frames and reads back a transform or
 * a label. Each prop takes in its set-up when it is created: the follower's offset, the counter's
 * label and the errors for missing parts are settled before the first frame. The Make helpers
 * therefore fill in the fields inside the callback given to MakeProp. The visible work is done by
 * frames, so a test sets a state, runs a frame and then compares.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "platform/RichText.h"
#include "platform/Text.h"
#include "platform/Time.h"
#include "platform/Transform.h"
#include "props/FPSCounter.h"
#include "props/PropsFixture.h"
#include "props/rotate.h"

namespace th::test {
namespace {

using TavloGames::FPSCounter;

// ---- PathMover ----

class PathMoverTest : public PropsFixture {
 protected:
  // Position and target are both set in the callback because the offset is worked out from them at
  // creation; moving the follower later does not change it.
  PathMover& MakeFollower(Vec3 at, GameObject* followed) {
    return MakeProp<PathMover>("Follower", [&](PathMover& m) {
      m.transform().setPosition(at);
      m.target = followed;
    });
  }
};

TEST_F(PathMoverTest, KeepsItsOffsetFromTheTargetOnEveryAxis) {
  GameObject& lead = world.CreateObject("Lead");
  lead.transform().setPosition({1, 1, 1});
  PathMover& follower = MakeFollower({4, 0, 2}, &lead);
  EXPECT_EQ(PathMoverTestAccess::offset(follower), Vec3(3, -1, 1));
  const Quat ownTurn = follower.transform().rotation();

  // The target ends at (2, 3, 4), so adding the stored offset (3, -1, 1) gives (5, 2, 5). The
  // quarter turn would swing that offset round if the target's rotation entered the sum.
  lead.transform().Translate({1, 2, 3});
  lead.transform().setRotation(math::AngleAxis(90, math::kUp));
  Frames(1);
  EXPECT_NEAR(glm::length(follower.transform().position() - Vec3(5, 2, 5)), 0, 1e-5f)
      << "moved by (1, 2, 3) in the frame after the target";
  EXPECT_EQ(follower.transform().rotation(), ownTurn) << "the target's turn is not followed";

  // Its own moves do not last: the offset was taken at creation.
  follower.transform().setPosition({-50, 0, 0});
  Frames(1);
  EXPECT_NEAR(glm::length(follower.transform().position() - Vec3(5, 2, 5)), 0, 1e-5f);
}

TEST_F(PathMoverTest, WithoutATargetItSaysSoAndStaysPut) {
  PathMover& follower = MakeFollower({4, 0, 2}, nullptr);
  EXPECT_TRUE(log.ContainsError("PathMover 'Follower': no target to follow; it stays where it is"));
  Frames(3);
  EXPECT_EQ(follower.transform().position(), Vec3(4, 0, 2));
}

TEST_F(PathMoverTest, ATargetDestroyedLaterLeavesTheFollowerWhereItWas) {
  GameObject& lead = world.CreateObject("Lead");
  // Lead has not been moved yet, so the offset is (0, 3, 0); moving it to (2, 0, 0) then brings
  // the follower to (2, 3, 0).
  PathMover& follower = MakeFollower({0, 3, 0}, &lead);
  lead.transform().setPosition({2, 0, 0});
  Frames(1);
  world.Destroy(lead);
  Frames(2);
  EXPECT_NEAR(glm::length(follower.transform().position() - Vec3(2, 3, 0)), 0, 1e-5f);
}

// ---- rotate ----

class RotateTest : public PropsFixture {
 protected:
  rotate& MakeSpinner(Vec3 speeds, Quat start) {
    return MakeProp<rotate>("Spinner", [&](rotate& r) {
      r.XSpeed = speeds.x;
      r.YSpeed = speeds.y;
      r.ZSpeed = speeds.z;
      r.transform().setRotation(start);
    });
  }
  // Both arguments must be unit quaternions, whose dot product is the cosine of half the angle
  // between the turns. That cosine is flat near zero, so 1e-5 lets through a difference of about
  // half a degree.
  static void ExpectSameTurn(const Quat& got, const Quat& want) {
    // q and -q are the same turn.
    EXPECT_NEAR(std::abs(glm::dot(got, want)), 1, 1e-5f)
        << "got (" << got.w << ", " << got.x << ", " << got.y << ", " << got.z << ")";
  }
};

TEST_F(RotateTest, SpinsAboutTheWorldAxesByItsSpeedsEachFrame) {
  struct Case {
    const char* what;
    Vec3 speeds;
    Vec3 axis;  // the only axis turned about
    float perFrame;
  };
  // Started turned a quarter about y, so world and own axes differ.
  const Quat start = math::AngleAxis(90, math::kUp);
  for (const Case& c : {Case{"x only", {4, 0, 0}, math::kRight, 4}, Case{"y only", {0, 7, 0}, math::kUp, 7},
                        Case{"z only", {0, 0, -3}, math::kForward, -3}}) {
    SCOPED_TRACE(c.what);
    rotate& spinner = MakeSpinner(c.speeds, start);
    Frames(5);
    // Multiplying on the left turns about the world axes; start * turn would use the spinner's
    // own. For "z only", five frames of -3 degrees make -15 about forward, laid over the starting
    // quarter turn.
    ExpectSameTurn(spinner.transform().rotation(), math::AngleAxis(5 * c.perFrame, c.axis) * start);
    world.Destroy(spinner.gameObject());
  }
}

TEST_F(RotateTest, TheDefaultsTurnTwoDegreesZThenXThenYEachFrameWhateverTheFrameTime) {
  rotate& spinner = MakeSpinner({2, 2, 2}, math::Identity());
  // In a quaternion product the right-hand factor acts first, so this reads z, then x, then y.
  const Quat perFrame =
      math::AngleAxis(2, math::kUp) * math::AngleAxis(2, math::kRight) * math::AngleAxis(2, math::kForward);
  // Speeds are degrees per frame: scaled by time, these two frames would turn 0.033 and 1 degree
  // instead of 2 each.
  world.Frame(1.0f / 60);
  ExpectSameTurn(spinner.transform().rotation(), perFrame);
  world.Frame(0.5f);  // a long frame turns no further
  ExpectSameTurn(spinner.transform().rotation(), perFrame * perFrame);

  rotate fresh;
  EXPECT_EQ(Vec3(fresh.XSpeed, fresh.YSpeed, fresh.ZSpeed), Vec3(2, 2, 2));
}

// ---- FPSCounter ----

class FpsCounterTest : public PropsFixture {
 protected:
  // The labels are added in the callback so that the counter can find them on its own object.
  // plain and rich are written only when that label is asked for; otherwise they keep what they
  // held.
  FPSCounter& MakeCounter(bool useTmp, bool plainLabel, bool richLabel, bool dontDestroy = true) {
    return MakeProp<FPSCounter>("FPS", [&](FPSCounter& f) {
      f.useTmp = useTmp;
      f.DontDestroy = dontDestroy;
      if (plainLabel) plain = f.gameObject().AddComponent<Text>();
      if (richLabel) rich = f.gameObject().AddComponent<RichText>();
    });
  }
  Text* plain = nullptr;
  RichText* rich = nullptr;
};

TEST_F(FpsCounterTest, ShowsTheRateOfTheLastFrameWithoutItsFraction) {
  struct Case {
    float frameTime;
    const char* shown;
  };
  FPSCounter& counter = MakeCounter(true, false, true);
  ASSERT_EQ(counter._tmp.get(), rich) << "found on its own object";
  // The rate is one over the frame time with the fraction cut off: 1 / 0.3 = 3.33 shows 3, 1 / 2 =
  // 0.5 shows 0, and 59.5 shows 59 where rounding would give 60.
  for (Case c : {Case{1.0f / 59.5f, "FPS 59"}, Case{0.25f, "FPS 4"}, Case{0.3f, "FPS 3"}, Case{2.0f, "FPS 0"},
                 Case{1.0f / 144.5f, "FPS 144"}}) {
    world.Frame(c.frameTime);
    EXPECT_EQ(rich->text, c.shown) << "frame time " << c.frameTime;
  }
}

TEST_F(FpsCounterTest, CountsRealTimeWhateverTheTimeScale) {
  MakeCounter(true, false, true);
  // Scaled time would show FPS 8 at half speed (0.125 s) and FPS 1 at triple speed (0.75 s); at
  // scale zero no time would pass at all.
  for (float scale : {0.0f, 0.5f, 3.0f}) {
    Time::SetTimeScale(scale);
    world.Frame(0.25f);
    EXPECT_EQ(rich->text, "FPS 4") << "time scale " << scale;
  }
  // The time scale is static and outlives this test, so it is put back.
  Time::SetTimeScale(1);
}

TEST_F(FpsCounterTest, AFrameWithoutTimeKeepsTheLastRate) {
  MakeCounter(true, false, true);
  world.Frame(0.5f);
  world.Frame(0);
  EXPECT_EQ(rich->text, "FPS 2");
}

TEST_F(FpsCounterTest, WritesThePlainLabelWhenAskedAndLeavesTheRichOneAlone) {
  MakeCounter(false, true, true);
  rich->text = "untouched";
  world.Frame(0.25f);
  EXPECT_EQ(plain->text, "FPS 4");
  EXPECT_EQ(rich->text, "untouched");
}

TEST_F(FpsCounterTest, AnAssignedPlainLabelIsUsedWithoutSearchingItsObject) {
  GameObject& elsewhere = world.CreateObject("Corner label");
  Text* assigned = elsewhere.AddComponent<Text>();
  FPSCounter& counter = MakeProp<FPSCounter>("FPS", [&](FPSCounter& f) {
    f.useTmp = false;
    f._text = assigned;
    plain = f.gameObject().AddComponent<Text>();
  });
  world.Frame(0.5f);
  EXPECT_EQ(counter._text.get(), assigned);
  EXPECT_EQ(assigned->text, "FPS 2");
  EXPECT_EQ(plain->text, "");
}

struct MissingLabelCase {
  const char* what;
  bool useTmp, plainLabel, richLabel;
  const char* error;
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name; without it a
// failure would show the struct as raw bytes.
void PrintTo(const MissingLabelCase& c, std::ostream* os) {
  *os << c.what;
}

class FpsCounterMissingLabel : public FpsCounterTest, public ::testing::WithParamInterface<MissingLabelCase> {};

TEST_P(FpsCounterMissingLabel, ReportsAndRemovesItsObject) {
  const MissingLabelCase& c = GetParam();
  FPSCounter& counter = MakeCounter(c.useTmp, c.plainLabel, c.richLabel);
  const ObjectRef self(&counter.gameObject());
  EXPECT_EQ(log.errors(), std::vector<std::string>{c.error});
  Frames(1);
  EXPECT_FALSE(self) << "the counter's object is gone";
}

const MissingLabelCase kMissingLabelCases[] = {
    {"rich_wanted_none", true, false, false, "Tavlo FPS Counter : <RichText> Cannot Founded"},
    {"rich_wanted_plain_only", true, true, false, "Tavlo FPS Counter : <RichText> Cannot Founded"},
    {"plain_wanted_none", false, false, false, "Tavlo FPS Counter : <Text> Cannot Founded"},
    {"plain_wanted_rich_only", false, false, true, "Tavlo FPS Counter : <Text> Cannot Founded"},
};
INSTANTIATE_TEST_SUITE_P(Table, FpsCounterMissingLabel, ::testing::ValuesIn(kMissingLabelCases),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(FpsCounterTest, SurvivesSceneLoadsOnlyWhenAsked) {
  UseScenes(2);
  for (bool dontDestroy : {true, false}) {
    SCOPED_TRACE(dontDestroy ? "DontDestroy" : "destroyed with its scene");
    FPSCounter& counter = MakeCounter(true, false, true, dontDestroy);
    const ObjectRef self(&counter.gameObject());
    ASSERT_TRUE(world.LoadSceneNow(1));
    EXPECT_EQ(static_cast<bool>(self), dontDestroy);
    // The survivor has to be removed by hand, or it would still be in the world during the next
    // pass.
    if (GameObject* still = self.get()) world.Destroy(*still);
    Frames(1);
  }
}

TEST_F(FpsCounterTest, ACounterInsideACanvasStaysInItAndGoesWithItsScene) {
  UseScenes(2);
  GameObject& canvas = world.CreateObject("Canvas");
  // DontDestroy keeps its default, which asks for survival; under a canvas the request is refused
  // with an error instead of detaching the label.
  FPSCounter& counter = MakeProp<FPSCounter>("FPS", [&](FPSCounter& f) {
    f.transform().SetParent(&canvas.transform(), false);
    rich = f.gameObject().AddComponent<RichText>();
  });
  EXPECT_TRUE(
      log.ContainsError("FPSCounter 'FPS': only a root object survives scene loads; this one stays with its scene"));
  EXPECT_EQ(counter.transform().parent(), &canvas.transform()) << "the label is still drawn with its canvas";
  world.Frame(0.25f);
  EXPECT_EQ(rich->text, "FPS 4");
  const ObjectRef self(&counter.gameObject());
  ASSERT_TRUE(world.LoadSceneNow(1));
  EXPECT_FALSE(self);
}

}  // namespace
}  // namespace th::test
