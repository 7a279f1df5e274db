// A paused world runs no game step, and after the pause it carries on as if
// the paused frames had never been: the same run offset by the pause.
#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "platform/BoxCollider.h"
#include "platform/GameObject.h"
#include "platform/Rigidbody.h"
#include "platform/Routine.h"
#include "platform/Time.h"
#include "platform/Transform.h"
#include "platform/Tween.h"
#include "platform/TypeRegistry.h"

namespace th {
namespace {

// Something of every kind that moves a level: per-frame and late steps, a
// routine, delayed calls, a tween and a falling body.
class PauseProbe : public Component {
 public:
  static constexpr const char* kTypeName = "TestPauseProbe";
  // Each counter belongs to one kind of step, so a step that wrongly runs during the pause shows
  // up under its own name.
  int frames = 0, lateFrames = 0, pausedFrames = 0, routineSteps = 0, calls = 0;
  int firstFrames = 0;

  // Starts the routine, the delayed call and the tween here, so none of them exists before the
  // probe's first running frame.
  void OnFirstFrame() override {
    ++firstFrames;
    StartRoutine(*this, Count());
    Invoke("Call", 0.5f);
    // The tween lasts 2 s, while the compared runs cover 100 frames, about 1.67 s, so x is still
    // changing when the states are compared.
    Tweens::MoveX(gameObject(), 10.0f, 2.0f);
  }
  void OnFrame() override { ++frames; }
  void OnLateFrame() override { ++lateFrames; }
  void OnPausedFrame() override { ++pausedFrames; }
  void Call() {
    ++calls;
    // Queues itself again, which keeps a delayed call pending at whatever moment the pause begins.
    Invoke("Call", 0.5f);
  }

 private:
  Routine Count() {
    for (;;) {
      ++routineSteps;
      co_await WaitFrame{};
    }
  }
};

// Leaves out pausedFrames and the unscaled time, because those two do go on during a pause and
// would make equal runs look different.
struct ProbeState {
  int frames, lateFrames, routineSteps, calls;
  float x, fallY, sinceStart;
  // Floats are compared exactly, so a resumed run must repeat the same steps with the same deltas,
  // not merely end up close.
  bool operator==(const ProbeState&) const = default;
};

void PrintTo(const ProbeState& s, std::ostream* os) {
  *os << "frames " << s.frames << ", late " << s.lateFrames << ", routine " << s.routineSteps << ", calls " << s.calls
      << ", x " << s.x << ", fall y " << s.fallY << ", time " << s.sinceStart;
}

class WorldPauseTest : public ::testing::Test {
 protected:
  WorldPauseTest() {
    // The fixture is built anew for each test, but the type registry outlives it, so the static
    // flag keeps the registration to one per process.
    static bool registered = false;
    if (!registered) {
      TypeRegistry::Get().Register<PauseProbe>().Op("Call", &PauseProbe::Call);
      registered = true;
    }
    GameObject& obj = world.CreateObject("probe");
    probe = obj.AddComponent<PauseProbe>();
    faller = &world.CreateObject("faller");
    faller->AddComponent<BoxCollider>();
    faller->AddComponent<Rigidbody>();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.Frame(1.0f / 60);
  }
  ProbeState State() {
    return {probe->frames,
            probe->lateFrames,
            probe->routineSteps,
            probe->calls,
            probe->transform().position().x,
            faller->transform().position().y,
            world.time().sinceStart};
  }

  World world;
  PauseProbe* probe = nullptr;
  GameObject* faller = nullptr;
};

TEST_F(WorldPauseTest, NothingMovesWhilePausedButThePausedStep) {
  Frames(40);
  const ProbeState before = State();
  const float realBefore = world.time().unscaledSinceStart;
  Time::SetPaused(true);
  Frames(90);
  EXPECT_EQ(State(), before);
  EXPECT_EQ(probe->pausedFrames, 90);
  // 90 frames of 1/60 s add 1.5 s of unscaled time; the tolerance covers the rounding of 90 float
  // additions.
  EXPECT_NEAR(world.time().unscaledSinceStart, realBefore + 90.0f / 60, 1e-4f);
  EXPECT_EQ(world.time().delta, 0.0f);
}

TEST_F(WorldPauseTest, AfterThePauseTheRunIsTheUnpausedOneOffsetByIt) {
  World reference;
  // Uses the registration made by the fixture's constructor, and builds the same objects in the
  // same order as the fixture does.
  PauseProbe* refProbe = reference.CreateObject("probe").AddComponent<PauseProbe>();
  GameObject& refFaller = reference.CreateObject("faller");
  refFaller.AddComponent<BoxCollider>();
  refFaller.AddComponent<Rigidbody>();
  // 100 frames match the 40 before and 60 after the pause below; the 75 paused ones must count for
  // nothing.
  for (int i = 0; i < 100; ++i) reference.Frame(1.0f / 60);
  const ProbeState expected{refProbe->frames,
                            refProbe->lateFrames,
                            refProbe->routineSteps,
                            refProbe->calls,
                            refProbe->transform().position().x,
                            refFaller.transform().position().y,
                            reference.time().sinceStart};

  // Time::SetPaused names no world, so the fixture's world has to be the current one, not the
  // reference built after it.
  world.MakeCurrent();
  Frames(40);
  Time::SetPaused(true);
  Frames(75);
  Time::SetPaused(false);
  Frames(60);
  EXPECT_EQ(State(), expected);
  EXPECT_GT(expected.calls, 0);
  EXPECT_LT(expected.fallY, 0.0f) << "the body never fell: the comparison shows nothing";
}

TEST_F(WorldPauseTest, ComponentsCreatedDuringThePauseStartAfterIt) {
  Time::SetPaused(true);
  // The probe was added by the fixture but no frame has run yet, so it is still waiting for its
  // first one.
  Frames(5);
  EXPECT_EQ(probe->firstFrames, 0);
  EXPECT_EQ(probe->pausedFrames, 0) << "a component that has not started takes no paused step";
  Time::SetPaused(false);
  Frames(1);
  EXPECT_EQ(probe->firstFrames, 1);
}

}  // namespace
}  // namespace th
