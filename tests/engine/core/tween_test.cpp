/*
 * Steps a World by quarter seconds and checks the values tweens write, the order of their
 * callbacks and what becomes of them when their target or world goes away. A tween is created on
 * an object or a getter and setter pair, advances once per frame, and ends by finishing, by Kill
 * or by Complete. Tween objects are handles, so a copy reaches the same tween and a handle to an
 * ended one does nothing. Many tests call back into the tween system from inside a callback, where
 * the engine is still walking its own list.
 */
#include "platform/Tween.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/TweenEngine.h"
#include "engine/core/World.h"
#include "platform/GameObject.h"
#include "platform/Time.h"

namespace th {
namespace {

// Frame times and durations are powers of two so elapsed time sums exactly.
constexpr float kTweenTestDt = 0.25f;

// The tolerance absorbs rounding in transforms and eases. Tests that demand the end value without
// any rounding compare with EXPECT_EQ instead.
void TweenExpectNear(const Vec3& actual, const Vec3& expected, float tol = 1e-4f) {
  EXPECT_NEAR(actual.x, expected.x, tol);
  EXPECT_NEAR(actual.y, expected.y, tol);
  EXPECT_NEAR(actual.z, expected.z, tol);
}

class TweenTest : public ::testing::Test {
 protected:
  // Four frames make up one second, so two frames bring a tween of one second to its middle.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.Frame(kTweenTestDt);
  }
  // Records every callback of a tween under a label.
  Tween& Record(Tween& t, const std::string& label) {
    // Each setter replaces the callback set before it, so a test may call Record first and then
    // put its own OnUpdate in place of the logging one.
    t.OnUpdate([this, label] { log.push_back(label + ":update"); })
        .OnComplete([this, label] { log.push_back(label + ":complete"); })
        .OnKill([this, label] { log.push_back(label + ":kill"); });
    return t;
  }
  int Count(const std::string& entry) const {
    int n = 0;
    for (const auto& e : log) n += e == entry;
    return n;
  }

  // Members are destroyed in reverse order, so log goes before the world does, and so do the
  // locals of the test body. Tweens still running at that point must therefore end without
  // callbacks, which the world teardown test checks.
  World world;
  std::vector<std::string> log;
};

// ---- eases ----------------------------------------------------------------

constexpr Ease kTweenAllEases[] = {
    Ease::Linear,     Ease::InSine,   Ease::OutSine,   Ease::InOutSine,   Ease::InQuad,  Ease::OutQuad,
    Ease::InOutQuad,  Ease::InCubic,  Ease::OutCubic,  Ease::InOutCubic,  Ease::InQuart, Ease::OutQuart,
    Ease::InOutQuart, Ease::InExpo,   Ease::OutExpo,   Ease::InOutExpo,   Ease::InBack,  Ease::OutBack,
    Ease::InOutBack,  Ease::InBounce, Ease::OutBounce, Ease::InOutBounce,
};

TEST(TweenEase, EveryEaseStartsAtZeroEndsAtOneAndRoundTripsItsName) {
  for (Ease e : kTweenAllEases) {
    SCOPED_TRACE(std::string(EaseName(e)));
    // The comparison is exact on purpose. An exponential curve such as 2^(10(t-1)) gives about
    // 0.001 at t = 0, so the ends have to be pinned, and times outside 0 to 1 are held at the
    // nearer end.
    EXPECT_EQ(EaseValue(e, 0.0f), 0.0f);
    EXPECT_EQ(EaseValue(e, 1.0f), 1.0f);
    EXPECT_EQ(EaseValue(e, -0.5f), 0.0f);
    EXPECT_EQ(EaseValue(e, 1.5f), 1.0f);
    auto back = EaseFromName(EaseName(e));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, e);
  }
}

TEST(TweenEase, KnownValuesInside) {
  const float kHalfSqrt2 = std::sqrt(2.0f) / 2;
  // The values follow from the usual curve formulas. InOutQuad at 0.25 is 2 * 0.25^2 = 0.125,
  // InExpo at 0.5 is 2^-5 = 0.03125, and InBounce at 0.5 mirrors OutBounce: 1 - 0.765625 =
  // 0.234375.
  struct Case {
    Ease ease;
    float t, expected;
  } cases[] = {
      {Ease::Linear, 0.3f, 0.3f},
      {Ease::InQuad, 0.5f, 0.25f},
      {Ease::OutQuad, 0.5f, 0.75f},
      {Ease::InOutQuad, 0.25f, 0.125f},
      {Ease::InOutQuad, 0.75f, 0.875f},
      {Ease::InCubic, 0.5f, 0.125f},
      {Ease::OutCubic, 0.5f, 0.875f},
      {Ease::InOutCubic, 0.25f, 0.0625f},
      {Ease::InQuart, 0.5f, 0.0625f},
      {Ease::OutQuart, 0.5f, 0.9375f},
      {Ease::InSine, 0.5f, 1 - kHalfSqrt2},
      {Ease::OutSine, 0.5f, kHalfSqrt2},
      {Ease::InOutSine, 0.25f, (1 - kHalfSqrt2) / 2},
      {Ease::InExpo, 0.5f, 0.03125f},
      {Ease::OutExpo, 0.5f, 0.96875f},
      {Ease::InBack, 0.5f, -0.0876975f},  // dips below the start
      {Ease::OutBack, 0.5f, 1.0876975f},  // overshoots the end
      {Ease::OutBounce, 0.5f, 0.765625f},
      {Ease::InBounce, 0.5f, 0.234375f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(EaseName(c.ease)) + " at " + std::to_string(c.t));
    EXPECT_NEAR(EaseValue(c.ease, c.t), c.expected, 1e-5f);
  }
  // An in-out ease joins its two halves at the middle, so each of them must pass through 0.5
  // there.
  for (Ease e : {Ease::InOutSine, Ease::InOutQuad, Ease::InOutCubic, Ease::InOutQuart, Ease::InOutExpo, Ease::InOutBack,
                 Ease::InOutBounce}) {
    SCOPED_TRACE(std::string(EaseName(e)));
    EXPECT_NEAR(EaseValue(e, 0.5f), 0.5f, 1e-5f);
  }
}

TEST(TweenEase, UnknownNamesAreRejected) {
  // Matching is exact: neither a different letter case nor a trailing space is forgiven.
  EXPECT_FALSE(EaseFromName("outquad").has_value());
  EXPECT_FALSE(EaseFromName("").has_value());
  EXPECT_FALSE(EaseFromName("OutQuad ").has_value());
  EXPECT_EQ(EaseFromName("OutBounce"), Ease::OutBounce);
}

// ---- values ---------------------------------------------------------------

TEST_F(TweenTest, DefaultEaseIsOutQuad) {
  GameObject& obj = world.CreateObject("mover");
  Tweens::Move(obj, {4, 0, 0}, 1.0f);
  Frames(2);  // half way in time, three quarters in distance
  // OutQuad at half time is 1 - 0.5^2 = 0.75, and 0.75 of 4 is 3. A linear default would give 2.
  TweenExpectNear(obj.transform().position(), {3, 0, 0});
}

TEST_F(TweenTest, MoveReachesMidpointAndExactEnd) {
  GameObject& obj = world.CreateObject("mover");
  obj.transform().setPosition({1, 1, 1});
  Tweens::Move(obj, {5, -3, 9}, 1.0f).SetEase(Ease::Linear);
  Frames(2);
  TweenExpectNear(obj.transform().position(), {3, -1, 5});
  Frames(3);
  // The tween ended on the fourth frame. Exact equality shows that the end value itself was
  // written, and the fifth frame shows that nothing moves the object afterwards.
  EXPECT_EQ(obj.transform().position(), Vec3(5, -3, 9));
}

TEST_F(TweenTest, StartValueIsReadWhenTheTweenFirstAdvances) {
  GameObject& obj = world.CreateObject("mover");
  Tweens::Move(obj, {4, 0, 0}, 1.0f).SetEase(Ease::Linear);
  obj.transform().setPosition({-4, 0, 0});  // after creation, before the first step
  Frames(2);
  // Halfway from -4 to 4 is 0. Had the start been read at creation, it would have been 0 and the
  // midpoint 2.
  TweenExpectNear(obj.transform().position(), {0, 0, 0});
}

TEST_F(TweenTest, AxisTweensWriteOnlyTheirAxis) {
  // Each midpoint changes one axis of the start (1, 2, 3): x goes 1 to 5 and passes 3, y goes 2 to
  // 6 and passes 4, z goes 3 to -1 and passes 1.
  struct Case {
    const char* name;
    std::function<Tween(GameObject&)> start;
    Vec3 mid;
  } cases[] = {
      {"x", [](GameObject& o) { return Tweens::MoveX(o, 5, 1.0f); }, {3, 2, 3}},
      {"y", [](GameObject& o) { return Tweens::MoveY(o, 6, 1.0f); }, {1, 4, 3}},
      {"z", [](GameObject& o) { return Tweens::MoveZ(o, -1, 1.0f); }, {1, 2, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject& obj = world.CreateObject(c.name);
    obj.transform().setPosition({1, 2, 3});
    c.start(obj).SetEase(Ease::Linear);
    Frames(2);
    TweenExpectNear(obj.transform().position(), c.mid);
  }
}

TEST_F(TweenTest, AxisTweensOnDifferentAxesCombineAndLeaveOutsideChangesAlone) {
  GameObject& obj = world.CreateObject("mover");
  Tweens::MoveX(obj, 4, 1.0f).SetEase(Ease::Linear);
  Tweens::MoveY(obj, 8, 1.0f).SetEase(Ease::Linear);
  Frames(2);
  TweenExpectNear(obj.transform().position(), {2, 4, 0});
  obj.transform().setPosition({2, 4, 7});  // someone else moves Z
  Frames(2);
  // Z keeps the 7 set halfway through. A tween that wrote back a whole remembered position would
  // undo it, and would also fight the tween on the other axis.
  TweenExpectNear(obj.transform().position(), {4, 8, 7});
}

TEST_F(TweenTest, MoveIsWorldSpaceAndLocalMoveIsParentSpace) {
  GameObject& parent = world.CreateObject("parent");
  parent.transform().setPosition({10, 0, 0});
  GameObject& a = world.CreateObject("a", &parent.transform());
  GameObject& b = world.CreateObject("b", &parent.transform());
  a.transform().setLocalPosition({0, 0, 0});
  b.transform().setLocalPosition({0, 0, 0});
  Tweens::Move(a, {4, 0, 0}, 1.0f);
  Tweens::LocalMove(b, {4, 0, 0}, 1.0f);
  Frames(4);
  TweenExpectNear(a.transform().position(), {4, 0, 0});
  // The parent stands at x = 10, so world x 4 is local x -6, while local x 4 is world x 14.
  TweenExpectNear(a.transform().localPosition(), {-6, 0, 0});
  TweenExpectNear(b.transform().position(), {14, 0, 0});
}

TEST_F(TweenTest, ScaleTweensLocalScale) {
  GameObject& obj = world.CreateObject("frame");
  Tweens::Scale(obj, {3, 5, 7}, 1.0f).SetEase(Ease::Linear);
  Frames(2);
  // The scale starts at 1 on each axis, so halfway to (3, 5, 7) is (2, 3, 4).
  TweenExpectNear(obj.transform().localScale(), {2, 3, 4});
  Frames(2);
  EXPECT_EQ(obj.transform().localScale(), Vec3(3, 5, 7));
}

TEST_F(TweenTest, LookAtTurnsTowardThePointOverTheDuration) {
  GameObject& obj = world.CreateObject("spider");
  obj.transform().setPosition({1, 1, 1});
  Tweens::LookAt(obj, {11, 1, 1}, 1.0f).SetEase(Ease::Linear);
  Frames(2);  // half of the 90 degree turn from +Z to +X
  // At 45 degrees between +Z and +X both parts of the unit vector equal the square root of one
  // half. Blending the points linearly without normalising would give 0.5 each.
  const float h = std::sqrt(0.5f);
  TweenExpectNear(obj.transform().forward(), {h, 0, h});
  Frames(2);
  TweenExpectNear(obj.transform().forward(), {1, 0, 0});
  TweenExpectNear(obj.transform().up(), {0, 1, 0});
}

TEST_F(TweenTest, LookAtHonoursTheUpHintAndZeroDurationFacesAtTheFirstStep) {
  GameObject& obj = world.CreateObject("spider");
  bool completed = false;
  // The point lies straight above, parallel to the Y axis, so Y cannot settle the roll and the
  // hint of -Z decides it. A zero duration still waits for the first step, which is why nothing
  // has completed just after creation.
  Tweens::LookAt(obj, {0, 5, 0}, 0.0f, {0, 0, -1}).OnComplete([&] { completed = true; });
  EXPECT_FALSE(completed);
  Frames(1);
  EXPECT_TRUE(completed);
  TweenExpectNear(obj.transform().forward(), {0, 1, 0});
  TweenExpectNear(obj.transform().up(), {0, 0, -1});
}

TEST_F(TweenTest, FloatTweenReadsGetterOnceAndWritesEveryStep) {
  float value = 2;
  int reads = 0, writes = 0;
  Tweens::To(
      [&] {
        ++reads;
        return value;
      },
      [&](float v) {
        ++writes;
        value = v;
      },
      10, 1.0f)
      .SetEase(Ease::Linear);
  Frames(2);
  EXPECT_FLOAT_EQ(value, 6);
  Frames(3);
  EXPECT_EQ(value, 10);
  // The getter supplies the start value once. Reading it on each step would pick up the tween's
  // own output and bend the curve.
  EXPECT_EQ(reads, 1);
  EXPECT_EQ(writes, 4);  // nothing after the end
}

TEST_F(TweenTest, DelayHoldsTheStartAndCarriesTheRestOfTheFrame) {
  float value = 0;
  int updates = 0;
  Tweens::To([&] { return value; }, [&](float v) { value = v; }, 1, 1.0f)
      .SetEase(Ease::Linear)
      .SetDelay(0.375f)
      .OnUpdate([&] { ++updates; });
  Frames(1);
  // The first frame reaches 0.25 s, short of the delay, and a waiting tween raises no update
  // callback.
  EXPECT_EQ(updates, 0);
  Frames(1);  // 0.125 s past the delay
  // After two frames 0.5 s have passed; less the delay of 0.375 s, that leaves 0.125 s of progress
  // in the same frame rather than starting from zero in the next.
  EXPECT_FLOAT_EQ(value, 0.125f);
  EXPECT_EQ(updates, 1);
}

TEST_F(TweenTest, ScaledFrameTimeDrivesTweens) {
  float value = 0;
  Tweens::To([&] { return value; }, [&](float v) { value = v; }, 1, 1.0f).SetEase(Ease::Linear);
  Time::SetTimeScale(0.5f);
  Frames(2);
  // Two frames of 0.25 s at half speed add up to 0.25 s. At scale 0 the value then stays where it
  // is.
  EXPECT_FLOAT_EQ(value, 0.25f);
  Time::SetTimeScale(0.0f);
  Frames(2);
  EXPECT_FLOAT_EQ(value, 0.25f);
  Time::SetTimeScale(1.0f);
}

// ---- callback rules -------------------------------------------------------

TEST_F(TweenTest, CallbackOrderForEveryWayATweenEnds) {
  struct Case {
    const char* name;
    std::function<void(Tween&, GameObject&)> end;
    // On a natural end the last step raises its update before complete and kill. A forced
    // completion writes the end value and skips the update, and a plain kill raises kill alone and
    // leaves the object at x = 1, a quarter of the way.
    std::vector<std::string> expected;  // after the first frame's update
    float finalX;
  } cases[] = {
      {"reaches its end",
       [this](Tween&, GameObject&) { Frames(3); },
       {"t:update", "t:update", "t:update", "t:complete", "t:kill"},
       4},
      {"Kill", [](Tween& t, GameObject&) { t.Kill(); }, {"t:kill"}, 1},
      {"Complete", [](Tween& t, GameObject&) { t.Complete(); }, {"t:complete", "t:kill"}, 4},
      {"Kill(true)", [](Tween& t, GameObject&) { t.Kill(true); }, {"t:complete", "t:kill"}, 4},
      {"Tweens::Kill", [](Tween&, GameObject& o) { EXPECT_EQ(Tweens::Kill(o), 1); }, {"t:kill"}, 1},
      {"Tweens::Complete",
       [](Tween&, GameObject& o) { EXPECT_EQ(Tweens::Complete(o), 1); },
       {"t:complete", "t:kill"},
       4},
      {"Tweens::KillAll", [](Tween&, GameObject&) { EXPECT_EQ(Tweens::KillAll(), 1); }, {"t:kill"}, 1},
      {"Tweens::KillAll(true)",
       [](Tween&, GameObject&) { EXPECT_EQ(Tweens::KillAll(true), 1); },
       {"t:complete", "t:kill"},
       4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log.clear();
    // Each row must leave no running tween behind, since the KillAll rows expect to end exactly
    // one.
    GameObject& obj = world.CreateObject(c.name);
    Tween t = Tweens::MoveX(obj, 4, 1.0f).SetEase(Ease::Linear);
    Record(t, "t");
    Frames(1);
    ASSERT_EQ(log, std::vector<std::string>{"t:update"});
    log.clear();
    c.end(t, obj);
    EXPECT_EQ(log, c.expected);
    EXPECT_FLOAT_EQ(obj.transform().position().x, c.finalX);
    EXPECT_FALSE(t.IsActive());
    EXPECT_FALSE(Tweens::IsTweening(obj));
    // Nothing more, whatever else is asked of the ended tween.
    const auto before = log;
    // An ended tween ignores further calls through its handle, including new callbacks: "late"
    // must never be logged, and killing by target finds nothing left to count.
    t.Kill();
    t.Complete();
    t.OnKill([this] { log.push_back("late"); });
    EXPECT_EQ(Tweens::Kill(obj), 0);
    Frames(2);
    EXPECT_EQ(log, before);
    EXPECT_FLOAT_EQ(obj.transform().position().x, c.finalX);
  }
}

TEST_F(TweenTest, KillAndCompleteByTargetTouchOnlyThatTargetsTweens) {
  GameObject& a = world.CreateObject("a");
  GameObject& b = world.CreateObject("b");
  float linked = 0, unlinked = 0;
  Tween ta1 = Tweens::MoveX(a, 4, 1.0f);
  // Move tweens belong to their object from the start, but a getter and setter tween belongs to
  // none until SetTarget links it, which is why the unlinked one below is left alone.
  Tween ta2 = Tweens::To([&] { return linked; }, [&](float v) { linked = v; }, 1, 1.0f).SetTarget(&a);
  Tween tb = Tweens::MoveX(b, 4, 1.0f);
  Tween tf = Tweens::To([&] { return unlinked; }, [&](float v) { unlinked = v; }, 1, 1.0f);
  Record(ta1, "a1");
  Record(ta2, "a2");
  EXPECT_TRUE(Tweens::IsTweening(a));
  EXPECT_EQ(Tweens::Complete(a), 2);
  // Each tween is finished completely, with complete then kill, before the next one is touched. No
  // frame has run yet, so the end values come from Complete alone.
  EXPECT_EQ(log, (std::vector<std::string>{"a1:complete", "a1:kill", "a2:complete", "a2:kill"}));
  EXPECT_EQ(a.transform().position().x, 4);
  EXPECT_EQ(linked, 1);
  EXPECT_FALSE(Tweens::IsTweening(a));
  EXPECT_TRUE(tb.IsActive());
  EXPECT_TRUE(tf.IsActive());
  EXPECT_EQ(Tweens::ActiveCount(), 2);
}

// ---- re-entrant callbacks --------------------------------------------------

TEST_F(TweenTest, CompletionCallbackKillingItsOwnTweenStillGetsOneKill) {
  GameObject& obj = world.CreateObject("mover");
  // The duration equals one frame, so the very first step ends the tween.
  Tween t = Tweens::MoveX(obj, 4, 0.25f);
  t.OnComplete([&] {
     log.push_back("complete");
     // The handle is already dead when OnComplete runs, so the nested Kill and Complete find
     // nothing to end. The kill callback still follows exactly once, from the ending that is under
     // way.
     EXPECT_FALSE(t.IsActive());
     t.Kill();
     t.Complete();
   }).OnKill([&] {
    log.push_back("kill");
    t.Kill();
  });
  Frames(2);
  EXPECT_EQ(log, (std::vector<std::string>{"complete", "kill"}));
}

TEST_F(TweenTest, UpdateCallbackEndingItsOwnTween) {
  struct Case {
    const char* name;
    bool complete;
    std::vector<std::string> expected;
    float finalX;
  } cases[] = {
      {"kill", false, {"t:update", "t:kill"}, 1},
      {"complete", true, {"t:update", "t:complete", "t:kill"}, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log.clear();
    GameObject& obj = world.CreateObject(c.name);
    Tween t = Tweens::MoveX(obj, 4, 1.0f).SetEase(Ease::Linear);
    Record(t, "t");
    // Replaces the update callback that Record set. It runs after the first step has written x =
    // 1, so a plain kill stays at 1 while a completing one jumps to 4.
    t.OnUpdate([&, complete = c.complete] {
      log.push_back("t:update");
      t.Kill(complete);
    });
    Frames(3);
    EXPECT_EQ(log, c.expected);
    EXPECT_FLOAT_EQ(obj.transform().position().x, c.finalX);
  }
}

TEST_F(TweenTest, CallbackKillingAnotherTweenStopsItWhereverItIsInTheOrder) {
  GameObject& obj = world.CreateObject("mover");
  // Tweens step in the order they were created, which puts one victim before the killer and the
  // other after it.
  Tween early = Tweens::MoveY(obj, 4, 1.0f);
  Tween killer = Tweens::MoveX(obj, 4, 1.0f);
  Tween late = Tweens::MoveZ(obj, 4, 1.0f);
  Record(early, "early");
  Record(late, "late");
  killer.OnUpdate([&] {
    early.Kill();
    late.Kill();
  });
  Frames(1);
  // early stepped before the kill; late was killed before its turn came.
  EXPECT_EQ(log, (std::vector<std::string>{"early:update", "early:kill", "late:kill"}));
  EXPECT_GT(obj.transform().position().y, 0);
  // The later tween was killed before its first step, so it must not write even once, although it
  // was alive when the frame began.
  EXPECT_EQ(obj.transform().position().z, 0);
  Frames(1);
  EXPECT_EQ(log.size(), 3u);
}

TEST_F(TweenTest, TweenStartedInACallbackAdvancesFromTheNextFrame) {
  GameObject& a = world.CreateObject("a");
  GameObject& b = world.CreateObject("b");
  Tween follow;
  Tweens::MoveX(a, 4, 0.25f).OnComplete([&] { follow = Tweens::MoveX(b, 4, 1.0f).SetEase(Ease::Linear); });
  Frames(1);
  EXPECT_TRUE(follow.IsActive());
  // The follower was created while this frame was being stepped and must not take part in it. Its
  // first quarter second comes with the next frame and gives x = 1.
  EXPECT_EQ(b.transform().position().x, 0);
  Frames(1);
  EXPECT_FLOAT_EQ(b.transform().position().x, 1);
}

TEST_F(TweenTest, NewTweenOnTheSameObjectFromTheKillCallbackSurvives) {
  // The new tween reuses the slot the ended one just left.
  GameObject& obj = world.CreateObject("mover");
  Tween second;
  Tween first = Tweens::MoveX(obj, 4, 0.25f);
  first.OnKill([&] { second = Tweens::MoveX(obj, 0, 1.0f).SetEase(Ease::Linear); });
  Frames(1);
  EXPECT_FALSE(first.IsActive());
  EXPECT_TRUE(second.IsActive());
  first.Kill();  // a stale handle must not reach the new tween
  EXPECT_TRUE(second.IsActive());
  // The second tween started from the kill callback and has not stepped yet, so x is still the end
  // value of the first. It then runs from 4 to 0 and reaches 2 after two frames.
  EXPECT_EQ(obj.transform().position().x, 4);
  Frames(2);
  EXPECT_FLOAT_EQ(obj.transform().position().x, 2);
}

TEST_F(TweenTest, KillAllInsideACallbackEndsEveryTweenOnce) {
  GameObject& obj = world.CreateObject("mover");
  Tween a = Tweens::MoveX(obj, 4, 1.0f);
  Tween b = Tweens::MoveY(obj, 4, 1.0f);
  Tween c = Tweens::MoveZ(obj, 4, 1.0f);
  Record(a, "a");
  Record(c, "c");
  b.OnKill([&] { log.push_back("b:kill"); }).OnUpdate([&] {
    log.push_back("b:update");
    // The count includes b, whose own update callback is making this call. c is killed before its
    // turn, so it logs a kill and no update.
    EXPECT_EQ(Tweens::KillAll(), 3);
  });
  Frames(1);
  EXPECT_EQ(log, (std::vector<std::string>{"a:update", "b:update", "a:kill", "b:kill", "c:kill"}));
  EXPECT_EQ(Tweens::ActiveCount(), 0);
  Frames(1);
  EXPECT_EQ(log.size(), 5u);
}

TEST_F(TweenTest, KillAllLeavesTweensStartedByItsOwnCallbacks) {
  GameObject& obj = world.CreateObject("mover");
  Tween replacement;
  Tweens::MoveX(obj, 4, 1.0f).OnKill([&] { replacement = Tweens::MoveY(obj, 4, 1.0f); });
  Tweens::MoveZ(obj, 4, 1.0f);
  // Only the two tweens that existed when the call began are ended and counted. Taking in new ones
  // as they appear could go on forever if each kill callback started another.
  EXPECT_EQ(Tweens::KillAll(), 2);
  EXPECT_TRUE(replacement.IsActive());
  EXPECT_EQ(Tweens::ActiveCount(), 1);
}

TEST_F(TweenTest, UpdateCallbackCanReplaceOrClearItself) {
  GameObject& obj = world.CreateObject("mover");
  Tween t = Tweens::MoveX(obj, 4, 1.0f);
  t.OnUpdate([&] {
    log.push_back("first");
    // This assignment replaces the callback that is running at that moment, so the engine has to
    // keep the running one alive until it returns. The second callback then clears itself, and the
    // third frame logs nothing while the tween goes on.
    t.OnUpdate([&] {
      log.push_back("second");
      t.OnUpdate(nullptr);
    });
  });
  Frames(3);
  EXPECT_EQ(log, (std::vector<std::string>{"first", "second"}));
  EXPECT_TRUE(t.IsActive());
}

TEST_F(TweenTest, SetterThatKillsItsTweenAndStartsManyMoreIsSafe) {
  // Many new tweens grow the slot arrays while the setter of a live one runs.
  std::vector<float> values(64, 0.0f);
  float value = 0;
  int kills = 0;
  Tween t;
  t = Tweens::To([&] { return value; },
                 [&](float v) {
                   value = v;
                   t.Kill();
                   // The vector was given its full size up front, so the references captured here
                   // stay valid while 64 tweens are added. The killed tween's setter is not called
                   // again, so this loop runs once.
                   for (float& x : values) Tweens::To([&x] { return x; }, [&x](float n) { x = n; }, 1, 0.25f);
                 },
                 1, 1.0f)
          .OnKill([&] { ++kills; });
  Frames(1);
  EXPECT_EQ(kills, 1);
  // The killed tween is gone from the count, and the 64 new ones have yet to step. Their duration
  // is one frame, so the next frame finishes them all.
  EXPECT_EQ(Tweens::ActiveCount(), 64);
  Frames(1);
  for (float x : values) EXPECT_EQ(x, 1);
}

// ---- target lifetime ------------------------------------------------------

TEST_F(TweenTest, DestroyedTargetDropsItsTweensWithoutCallbacks) {
  // Each tween meets the destroyed target on a different path: a forced end
  // and a kill through its handle, and the next step.
  GameObject& obj = world.CreateObject("handhold");
  GameObject& other = world.CreateObject("other");
  float linked = 0;
  bool destroyed = false;
  int writesAfterDestroy = 0;
  Tween move = Tweens::Move(obj, {4, 4, 4}, 1.0f);
  Tween fade = Tweens::To([&] { return linked; },
                          [&](float v) {
                            linked = v;
                            // Adds one only for writes made after the flag is set, so the writes
                            // of the first frame, when the target still exists, do not count.
                            writesAfterDestroy += destroyed;
                          },
                          1, 1.0f)
                   .SetTarget(&obj);
  Tween grow = Tweens::Scale(obj, {2, 2, 2}, 1.0f);
  Tween survivor = Tweens::MoveX(other, 4, 1.0f);
  Record(move, "move");
  Record(fade, "fade");
  Record(grow, "grow");
  world.Destroy(obj);
  Frames(1);  // the object lives until the end of this frame
  EXPECT_EQ(Count("move:update") + Count("fade:update") + Count("grow:update"), 3);
  destroyed = true;
  log.clear();
  EXPECT_FALSE(move.IsActive());
  EXPECT_FALSE(fade.IsActive());
  EXPECT_TRUE(survivor.IsActive());
  // Forcing an end here must neither write the end value nor raise complete or kill, because the
  // target no longer exists.
  fade.Complete();
  grow.Kill();
  Frames(1);
  EXPECT_EQ(Tweens::KillAll(true), 1);  // only the survivor ends
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(writesAfterDestroy, 0);
  EXPECT_EQ(other.transform().position().x, 4);
  EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(TweenTest, WorldTeardownEndsItsTweensSilentlyAndLeavesStaleHandles) {
  Tween stale;
  int kills = 0;
  {
    // A second world inside this scope lets the handle and the counter outlive the world that owns
    // the tween.
    World other;
    GameObject& obj = other.CreateObject("mover");
    stale = Tweens::MoveX(obj, 4, 1.0f).OnKill([&] { ++kills; });
    EXPECT_TRUE(stale.IsActive());
  }
  EXPECT_EQ(kills, 0);
  EXPECT_FALSE(stale.IsActive());
  stale.Kill();
  // Setters on a stale handle can still be chained, but they must store nothing. The callback
  // fails the test if it is ever run.
  stale.SetEase(Ease::Linear).OnComplete([] { ADD_FAILURE() << "stale handle reached a tween"; });
  EXPECT_EQ(kills, 0);
  EXPECT_FALSE(Tween{}.IsActive());
}

}  // namespace
}  // namespace th
