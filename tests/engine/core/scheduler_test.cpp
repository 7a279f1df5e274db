/*
 * Drives a World frame by frame and checks when delayed calls and coroutine routines run, in what
 * order, and what cancels them. A probe component writes labelled entries with the frame number
 * into the journal it shares with Recorder, and tests compare the whole journal, so an extra,
 * missing or misplaced entry fails alike. Operations reach the probe by name through the type
 * registry, so registration has to come before the first Invoke. Guards inside the routines report
 * when a coroutine frame is destroyed, which tells a freed routine from one that is merely silent.
 */
#include "engine/core/Scheduler.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/services/LogCapture.h"
#include "platform/Routine.h"
#include "platform/Scene.h"
#include "platform/Time.h"
#include "support/Recorder.h"

namespace th {
namespace {

using test::Recorder;

// At this fixed step and a time scale of 1, frame n stands at n/60 s, which turns a delay into an
// expected frame: 0.05 s is reached at frame 3, and 0.02 s at frame 2 because frame 1 is only at
// 0.0167 s.
constexpr float kSchedFrame = 1.0f / 60;

// Sets a flag when the coroutine frame holding it is destroyed.
struct SchedFrameGuard {
  // Null when a test does not watch the frame's end. When set, the flag must outlive the coroutine
  // frame, because it is written while that frame is being destroyed.
  bool* destroyed;
  ~SchedFrameGuard() {
    if (destroyed) *destroyed = true;
  }
};

enum class SchedWait { Frame, EndOfFrame, Seconds, Realtime };
struct SchedStep {
  SchedWait wait;
  // Read only for Seconds and Realtime; the two frame-based waits ignore it.
  float seconds = 0;
};

// Notes "<label>:<what>@<frame>" into the recorders' shared journal.
class SchedProbe : public Component {
 public:
  static constexpr const char* kTypeName = "TestSchedProbe";
  // Invoke looks operations up by these strings, so a method left out of this list cannot be
  // scheduled.
  static void Register() {
    TypeRegistry::Get()
        .Register<SchedProbe>()
        .Op("Ping", &SchedProbe::Ping)
        .Op("Mark", &SchedProbe::Mark)
        .Op("CancelPeer", &SchedProbe::CancelPeer)
        .Op("ChainPing", &SchedProbe::ChainPing);
  }

  std::string label = "p";
  // Not owned. CancelPeer dereferences it unchecked, so a test sets it before scheduling that
  // operation.
  SchedProbe* peer = nullptr;
  // Lets a test act from inside the OnFrame hook, which comes before step 5 of the same frame. An
  // empty function is skipped.
  std::function<void(SchedProbe&)> onFrame;

  void OnFrame() override {
    if (onFrame) onFrame(*this);
  }
  void Ping() { Note("ping"); }
  void Mark(int n) { Note(fmt::format("mark{}", n)); }
  void CancelPeer() { peer->CancelInvoke(); }
  // Scheduled from inside step 5 with no delay.
  void ChainPing() {
    Note("chain");
    Invoke("Ping", 0);
  }

  void Note(const std::string& what) {
    Recorder::Journal().push_back(fmt::format("{}:{}@{}", label, what, Time::FrameCount()));
  }

  // Notes "<name>.0", then "<name>.<i>" after the i-th wait.
  Routine Script(std::string name, std::vector<SchedStep> steps, bool* destroyed = nullptr) {
    // The parameters are taken by value because the body outlives the call: they are kept in the
    // coroutine frame across each wait, where references to the caller's temporaries would dangle.
    // The guard is a local of that same frame, so it fires both when the script runs out and when
    // the routine is stopped midway.
    SchedFrameGuard guard{destroyed};
    Note(name + ".0");
    for (size_t i = 0; i < steps.size(); ++i) {
      switch (steps[i].wait) {
        case SchedWait::Frame:
          co_await WaitFrame{};
          break;
        case SchedWait::EndOfFrame:
          co_await WaitEndOfFrame{};
          break;
        case SchedWait::Seconds:
          co_await WaitSeconds{steps[i].seconds};
          break;
        case SchedWait::Realtime:
          co_await WaitSecondsRealtime{steps[i].seconds};
          break;
      }
      Note(fmt::format("{}.{}", name, i + 1));
    }
  }

  // Every frame: note, until stopped.
  Routine Ticker(std::string name, bool* destroyed = nullptr) {
    // The loop below has no exit, so this guard can fire only when the suspended frame is
    // destroyed from outside.
    SchedFrameGuard guard{destroyed};
    for (int i = 0;; ++i) {
      // The counter numbers the routine's own steps. For a ticker started before frame 1 it
      // matches the frame number, as in "c.3@3", so a skipped or doubled resume shows up as a
      // mismatch.
      Note(fmt::format("{}.{}", name, i));
      co_await WaitFrame{};
    }
  }

  // Stops every routine of its component, itself included, on its second step.
  Routine SelfStopper(bool* destroyed) {
    SchedFrameGuard guard{destroyed};
    Note("self.0");
    co_await WaitFrame{};
    Note("self.1");
    // This routine is executing, so its frame cannot be freed during the call. The body carries on
    // to its next wait and is dropped there, which is why "self.2" never appears.
    StopAllRoutines(*this);
    Note("self.after-stop");
    co_await WaitFrame{};
    Note("self.2");
  }

  // Starts a child routine in its body.
  Routine Parent() {
    Note("parent.0");
    // The child runs nested inside this call up to its first wait, so "child.0" lands between the
    // parent's two notes.
    StartRoutine(*this, Script("child", {{SchedWait::Frame}}));
    Note("parent.after-start");
    co_await WaitFrame{};
    Note("parent.1");
  }
};

class SchedulerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Types are registered before a test adds components, and the journal is emptied because it is
    // static and would still hold entries from an earlier test.
    Recorder::Register();
    SchedProbe::Register();
    journal().clear();
  }
  static std::vector<std::string>& journal() { return Recorder::Journal(); }
  SchedProbe& Probe(GameObject& obj, std::string label) {
    auto* p = obj.AddComponent<SchedProbe>();
    p->label = std::move(label);
    return *p;
  }
  // Takes an absolute frame number, not a count of frames, and does nothing if that frame has
  // already been reached. It ends even at time scale 0, since frames are counted rather than
  // seconds.
  void RunUntil(long frame) {
    while (world.time().frameCount < frame) world.Frame(kSchedFrame);
  }
  bool Logged(const std::string& entry) const {
    const auto& j = journal();
    return std::find(j.begin(), j.end(), entry) != j.end();
  }
  World world;
};

// ---- delayed calls ----

struct SchedCallCase {
  long scheduledIn;  // 0: before the first frame; n: during OnFrame of frame n
  float delay;
  long expectedFrame;
};

TEST_F(SchedulerTest, DelayedCallRunsOnFirstFrameWhoseTimeReachesIt) {
  // A delay of 0 set in OnFrame still runs in that frame, as step 5 is yet to come. Later rows
  // count from the scheduling frame: 0.1 s set in frame 3 is due at 3/60 + 6/60, which is frame 9,
  // and 1.01 s falls between frames 60 and 61, so it runs at 61.
  const SchedCallCase cases[] = {
      {0, 0.0f, 1},  {1, 0.0f, 1},  {0, 1.0f / 60, 1}, {0, 0.02f, 2},  {0, 0.05f, 3},
      {0, 0.5f, 30}, {1, 0.5f, 31}, {0, 1.0f, 60},     {0, 1.01f, 61}, {3, 0.1f, 9},
  };
  for (const SchedCallCase& c : cases) {
    SCOPED_TRACE(fmt::format("scheduled in {} with delay {}", c.scheduledIn, c.delay));
    journal().clear();
    // A new world for each row starts again at frame 0, so the expected frame numbers hold
    // whatever row came before.
    World w;
    SchedProbe& p = *w.CreateObject("obj").AddComponent<SchedProbe>();
    auto schedule = [&c](SchedProbe& self) { self.Invoke("Ping", c.delay); };
    if (c.scheduledIn == 0)
      schedule(p);
    else
      p.onFrame = [&](SchedProbe& self) {
        if (Time::FrameCount() == c.scheduledIn) schedule(self);
      };
    while (w.time().frameCount < c.expectedFrame + 5) w.Frame(kSchedFrame);
    // The loop ran five frames past the expected one, so a call that repeats would add a second
    // entry here.
    EXPECT_EQ(journal(), std::vector<std::string>{fmt::format("p:ping@{}", c.expectedFrame)});
  }
}

TEST_F(SchedulerTest, DelayedCallsFollowScaledTime) {
  world.time().scale = 0.5f;
  SchedProbe& p = Probe(world.CreateObject("obj"), "p");
  // At half speed each frame adds 1/120 s, so 0.5 s takes 60 frames instead of 30.
  p.Invoke("Ping", 0.5f);
  RunUntil(70);
  EXPECT_EQ(journal(), std::vector<std::string>{"p:ping@60"});
}

TEST_F(SchedulerTest, CallsDueTogetherRunByDueTimeThenSchedulingOrder) {
  SchedProbe& p = Probe(world.CreateObject("obj"), "p");
  // All four are due before frame 1 ends its 0.0167 s step, so only the ordering rule separates
  // them: 2 and 4 go first for their earlier due time, and within each pair the one scheduled
  // first wins.
  p.Invoke("Mark", 0.010f, 1);
  p.Invoke("Mark", 0.005f, 2);
  p.Invoke("Mark", 0.010f, 3);
  p.Invoke("Mark", 0.005f, 4);
  RunUntil(1);
  EXPECT_EQ(journal(), (std::vector<std::string>{"p:mark2@1", "p:mark4@1", "p:mark1@1", "p:mark3@1"}));
}

TEST_F(SchedulerTest, CallScheduledDuringStepFiveWaitsForNextFrame) {
  SchedProbe& p = Probe(world.CreateObject("obj"), "p");
  p.Invoke("ChainPing", 0);
  // A routine resumed at step 5 that schedules with no delay.
  StartRoutine(p, [](SchedProbe& self) -> Routine {
    // The probe comes in as a parameter, not a capture. Parameters are stored in the coroutine
    // frame, while captures would live in the lambda object, which is gone by the time the routine
    // resumes.
    co_await WaitFrame{};
    self.Invoke("Mark", 0, 7);
  }(p));
  RunUntil(3);
  // Both land in frame 2, in the order they were scheduled.
  EXPECT_EQ(journal(), (std::vector<std::string>{"p:chain@1", "p:mark7@2", "p:ping@2"}));
}

TEST_F(SchedulerTest, CancelByOperationOrAll) {
  SchedProbe& p = Probe(world.CreateObject("obj"), "p");
  p.Invoke("Mark", 0.1f, 1);
  p.Invoke("Mark", 0.1f, 2);  // a second pending call of the same operation is kept
  p.Invoke("Ping", 0.2f);
  EXPECT_TRUE(p.IsInvoking("Mark"));
  EXPECT_TRUE(p.IsInvoking("Ping"));
  // Mark is due at frame 6 and Ping at frame 12, so stopping at 10 leaves exactly Ping pending for
  // the cancel below.
  RunUntil(10);
  EXPECT_EQ(journal(), (std::vector<std::string>{"p:mark1@6", "p:mark2@6"}));
  EXPECT_FALSE(p.IsInvoking("Mark"));

  p.Invoke("Mark", 0.1f, 3);
  p.CancelInvoke("Ping");
  EXPECT_FALSE(p.IsInvoking("Ping"));
  EXPECT_TRUE(p.IsInvoking("Mark"));
  p.Invoke("Ping", 0.1f);
  p.CancelInvoke();
  EXPECT_FALSE(p.IsInvoking("Mark"));
  EXPECT_FALSE(p.IsInvoking("Ping"));
  EXPECT_EQ(world.scheduler().PendingCallCount(), 0u);
  // The cancelled calls would have come due by frame 16; running on to 40 shows that none of them
  // survived.
  RunUntil(40);
  EXPECT_EQ(journal().size(), 2u);
}

TEST_F(SchedulerTest, CallCancelledByAnEarlierCallOfTheSameFrameDoesNotRun) {
  GameObject& obj = world.CreateObject("obj");
  SchedProbe& canceller = Probe(obj, "c");
  SchedProbe& target = Probe(obj, "t");
  canceller.peer = &target;
  // Both calls are due in frame 1. The smaller delay puts the cancel first, so Ping has to be
  // dropped from a batch that is already being worked through.
  canceller.Invoke("CancelPeer", 0.005f);
  target.Invoke("Ping", 0.010f);
  RunUntil(3);
  EXPECT_TRUE(journal().empty());
}

TEST_F(SchedulerTest, DestroyedComponentReceivesNoCalls) {
  GameObject& a = world.CreateObject("a");
  GameObject& b = world.CreateObject("b");
  SchedProbe& pa = Probe(a, "a");
  SchedProbe& pb = Probe(b, "b");
  pa.Invoke("Ping", 0.1f);
  pb.Invoke("Ping", 0.1f);
  RunUntil(2);
  // The destroy falls in frame 2, well before the due time of frame 6. The component on the other
  // object keeps its call, and the dead one's call must also leave the pending count.
  Scene::Destroy(pa);
  RunUntil(20);
  EXPECT_EQ(journal(), std::vector<std::string>{"b:ping@6"});
  EXPECT_EQ(world.scheduler().PendingCallCount(), 0u);
}

TEST_F(SchedulerTest, CallDueInTheFrameItsObjectIsDestroyedDoesNotRun) {
  GameObject& obj = world.CreateObject("obj");
  SchedProbe& p = Probe(obj, "p");
  p.Invoke("Ping", 0.05f);
  p.onFrame = [&](SchedProbe&) {
    // The call is due at 0.05 s, which is this very frame. OnFrame runs before step 5, so being
    // marked for destruction is enough to block it, even though the object has not gone yet.
    if (Time::FrameCount() == 3) Scene::Destroy(obj);
  };
  RunUntil(6);
  EXPECT_TRUE(journal().empty());
}

TEST_F(SchedulerTest, InvokingUnknownOperationIsLoggedAndDropped) {
  LogCapture log;
  SchedProbe& p = Probe(world.CreateObject("obj"), "p");
  p.Invoke("Nope", 0.1f);
  EXPECT_TRUE(log.ContainsError("Nope"));
  EXPECT_FALSE(p.IsInvoking("Nope"));
  EXPECT_EQ(world.scheduler().PendingCallCount(), 0u);
}

// ---- routines ----

struct SchedWaitCase {
  const char* name;
  long startedIn;  // 0: before the first frame; n: during OnFrame of frame n
  SchedStep step;
  long expectedFrame;
};

TEST_F(SchedulerTest, RoutineWaitsResumeOnExpectedFrame) {
  // Half a second is 30 frames, counted from the frame in which the wait began, hence 31 when
  // started in frame 1. An end-of-frame wait begun in OnFrame resumes within that same frame,
  // because the end is still ahead.
  const SchedWaitCase cases[] = {
      {"frame from outside", 0, {SchedWait::Frame}, 1},
      {"frame from OnFrame", 1, {SchedWait::Frame}, 2},
      {"zero seconds from outside", 0, {SchedWait::Seconds, 0}, 1},
      {"zero seconds from OnFrame", 1, {SchedWait::Seconds, 0}, 2},
      {"one frame time", 0, {SchedWait::Seconds, 1.0f / 60}, 1},
      {"a bit over one frame", 0, {SchedWait::Seconds, 0.02f}, 2},
      {"half a second", 0, {SchedWait::Seconds, 0.5f}, 30},
      {"half a second from OnFrame", 1, {SchedWait::Seconds, 0.5f}, 31},
      {"realtime half a second", 0, {SchedWait::Realtime, 0.5f}, 30},
      {"end of frame from outside", 0, {SchedWait::EndOfFrame}, 1},
      {"end of frame from OnFrame", 4, {SchedWait::EndOfFrame}, 4},
  };
  for (const SchedWaitCase& c : cases) {
    SCOPED_TRACE(c.name);
    journal().clear();
    World w;
    SchedProbe& p = *w.CreateObject("obj").AddComponent<SchedProbe>();
    auto start = [&c](SchedProbe& self) { StartRoutine(self, self.Script("r", {c.step})); };
    if (c.startedIn == 0)
      start(p);
    else
      p.onFrame = [&](SchedProbe& self) {
        if (Time::FrameCount() == c.startedIn) start(self);
      };
    while (w.time().frameCount < c.expectedFrame + 5) w.Frame(kSchedFrame);
    // It ran at once up to its first wait.
    EXPECT_EQ(journal(), (std::vector<std::string>{fmt::format("p:r.0@{}", c.startedIn),
                                                   fmt::format("p:r.1@{}", c.expectedFrame)}));
  }
}

TEST_F(SchedulerTest, TimeScaleHoldsScaledWaitsOnly) {
  world.time().scale = 0;
  SchedProbe& p = Probe(world.CreateObject("obj"), "p");
  StartRoutine(p, p.Script("scaled", {{SchedWait::Seconds, 0.5f}}));
  StartRoutine(p, p.Script("real", {{SchedWait::Realtime, 0.5f}}));
  // At scale 0 the scaled wait makes no progress however many frames pass, while the realtime one
  // still resumes at frame 30.
  RunUntil(100);
  EXPECT_EQ(journal(), (std::vector<std::string>{"p:scaled.0@0", "p:real.0@0", "p:real.1@30"}));
}

TEST_F(SchedulerTest, StepFiveAndEndOfFrameSitBetweenFrameHooks) {
  GameObject& obj = world.CreateObject("obj");
  obj.AddComponent<Recorder>()->label = "rec";
  SchedProbe& p = Probe(obj, "p");
  StartRoutine(
      p, p.Script("r", {{SchedWait::EndOfFrame}, {SchedWait::Frame}, {SchedWait::EndOfFrame}, {SchedWait::Frame}}));
  // Starting the routine already noted "r.0" at frame 0; clearing leaves only what the frames
  // themselves produce.
  journal().clear();
  RunUntil(3);
  const std::vector<std::string> expected = {
      "rec:first", "rec:frame", "rec:late", "p:r.1@1",  // frame 1
      "rec:frame", "p:r.2@2",   "rec:late", "p:r.3@2",  // frame 2
      "rec:frame", "p:r.4@3",   "rec:late",             // frame 3
  };
  EXPECT_EQ(journal(), expected);
}

TEST_F(SchedulerTest, RoutinesDueTogetherResumeInTheOrderTheyBeganWaiting) {
  SchedProbe& p = Probe(world.CreateObject("obj"), "p");
  // a and c are both due at frame 3, as 0.04 s lies between frames 2 and 3. a comes first although
  // c is due earlier, and b comes last because its third wait began only in frame 2. Delayed calls
  // differ: they sort by due time.
  StartRoutine(p, p.Script("a", {{SchedWait::Seconds, 0.05f}}));
  StartRoutine(p, p.Script("b", {{SchedWait::Frame}, {SchedWait::Frame}, {SchedWait::Frame}}));
  StartRoutine(p, p.Script("c", {{SchedWait::Seconds, 0.04f}}));
  journal().clear();
  RunUntil(3);
  EXPECT_EQ(journal(), (std::vector<std::string>{"p:b.1@1", "p:b.2@2", "p:a.1@3", "p:c.1@3", "p:b.3@3"}));
}

TEST_F(SchedulerTest, FinishedRoutineFreesItsFrame) {
  SchedProbe& p = Probe(world.CreateObject("obj"), "p");
  bool destroyed = false;
  const RoutineHandle h = StartRoutine(p, p.Script("r", {{SchedWait::Frame}}, &destroyed));
  EXPECT_TRUE(IsRoutineRunning(h));
  RunUntil(1);
  EXPECT_TRUE(destroyed);
  EXPECT_FALSE(IsRoutineRunning(h));
  EXPECT_EQ(world.scheduler().RoutineCount(), 0u);
}

TEST_F(SchedulerTest, StopOneOrAll) {
  GameObject& obj = world.CreateObject("obj");
  SchedProbe& p = Probe(obj, "p");
  SchedProbe& q = Probe(obj, "q");
  bool aGone = false, bGone = false, cGone = false;
  const RoutineHandle a = StartRoutine(p, p.Ticker("a", &aGone));
  const RoutineHandle b = StartRoutine(p, p.Ticker("b", &bGone));
  const RoutineHandle c = StartRoutine(q, q.Ticker("c", &cGone));
  RunUntil(1);
  StopRoutine(a);
  EXPECT_TRUE(aGone);  // a waiting routine is destroyed at once
  EXPECT_FALSE(IsRoutineRunning(a));
  EXPECT_TRUE(IsRoutineRunning(b));
  RunUntil(2);
  // Stopping goes by component, not by object: q sits on the same object and its ticker must carry
  // on.
  StopAllRoutines(p);
  EXPECT_TRUE(bGone);
  EXPECT_FALSE(cGone);
  journal().clear();
  RunUntil(3);
  EXPECT_EQ(journal(), std::vector<std::string>{"q:c.3@3"});
  EXPECT_TRUE(IsRoutineRunning(c));
  StopRoutine(a);  // stopping again is harmless
  StopRoutine(c);
  EXPECT_TRUE(cGone);
}

TEST_F(SchedulerTest, StaleHandleNeverReachesTheRoutineInItsSlot) {
  SchedProbe& p = Probe(world.CreateObject("obj"), "p");
  const RoutineHandle old = StartRoutine(p, p.Ticker("old"));
  // The old routine was already waiting for the next frame when it stopped, so its entry may still
  // be queued when the new routine takes over.
  StopRoutine(old);
  const RoutineHandle fresh = StartRoutine(p, p.Ticker("new"));
  EXPECT_FALSE(IsRoutineRunning(old));
  StopRoutine(old);
  EXPECT_TRUE(IsRoutineRunning(fresh));
  journal().clear();
  RunUntil(2);
  // The stopped routine's place in the wait list must not resume the new one twice.
  EXPECT_EQ(journal(), (std::vector<std::string>{"p:new.1@1", "p:new.2@2"}));
}

TEST_F(SchedulerTest, RoutineStoppingItsComponentsRoutinesFinishesItsStep) {
  GameObject& obj = world.CreateObject("obj");
  SchedProbe& p = Probe(obj, "p");
  bool selfGone = false, otherGone = false;
  const RoutineHandle other = StartRoutine(p, p.Script("other", {{SchedWait::Frame}, {SchedWait::Frame}}, &otherGone));
  const RoutineHandle self = StartRoutine(p, p.SelfStopper(&selfGone));
  RunUntil(3);
  // "other" had already resumed in frame 1 and was waiting again, so the stop destroys it there
  // and "other.2" is never noted.
  EXPECT_EQ(journal(), (std::vector<std::string>{"p:other.0@0", "p:self.0@0", "p:other.1@1", "p:self.1@1",
                                                 "p:self.after-stop@1"}));
  EXPECT_TRUE(selfGone);
  EXPECT_TRUE(otherGone);
  EXPECT_FALSE(IsRoutineRunning(self));
  EXPECT_FALSE(IsRoutineRunning(other));
}

TEST_F(SchedulerTest, RoutineStoppedByAnEarlierOneOfTheSameFrameDoesNotResume) {
  SchedProbe& p = Probe(world.CreateObject("obj"), "p");
  bool victimGone = false;
  RoutineHandle victim;
  // The stopper is started first so that it resumes first. It gets the address of the handle
  // because the victim does not exist yet; the handle is read only after the wait, when it has
  // been filled in.
  StartRoutine(p, [](RoutineHandle* target) -> Routine {
    co_await WaitFrame{};
    StopRoutine(*target);
  }(&victim));
  victim = StartRoutine(p, p.Script("victim", {{SchedWait::Frame}}, &victimGone));
  journal().clear();
  RunUntil(3);
  EXPECT_TRUE(journal().empty());
  EXPECT_TRUE(victimGone);
}

TEST_F(SchedulerTest, RoutineStartedInsideARoutineRunsToItsFirstWaitAtOnce) {
  SchedProbe& p = Probe(world.CreateObject("obj"), "p");
  StartRoutine(p, p.Parent());
  RunUntil(2);
  // In frame 1 the child resumes ahead of its parent, since it reached its wait while the parent
  // was still in its first step.
  EXPECT_EQ(journal(), (std::vector<std::string>{"p:parent.0@0", "p:child.0@0", "p:parent.after-start@0", "p:child.1@1",
                                                 "p:parent.1@1"}));
}

TEST_F(SchedulerTest, DestroyingTheComponentStopsItsRoutines) {
  GameObject& obj = world.CreateObject("obj");
  SchedProbe& p = Probe(obj, "p");
  SchedProbe& q = Probe(obj, "q");
  bool pGone = false, qGone = false;
  StartRoutine(p, p.Ticker("p", &pGone));
  StartRoutine(q, q.Ticker("q", &qGone));
  RunUntil(2);
  Scene::Destroy(p);
  journal().clear();
  RunUntil(4);
  // Marked for destruction: it no longer resumes, and its frame goes with it.
  EXPECT_EQ(journal(), (std::vector<std::string>{"q:q.3@3", "q:q.4@4"}));
  EXPECT_TRUE(pGone);
  EXPECT_FALSE(qGone);
  Scene::Destroy(obj);
  RunUntil(5);
  EXPECT_TRUE(qGone);
  EXPECT_EQ(world.scheduler().RoutineCount(), 0u);
}

TEST_F(SchedulerTest, DeactivatingTheObjectStopsRoutinesDisablingDoesNot) {
  GameObject& awake = world.CreateObject("awake");
  GameObject& parent = world.CreateObject("parent");
  GameObject& child = world.CreateObject("child", &parent.transform());
  SchedProbe& disabled = Probe(awake, "d");
  SchedProbe& deep = Probe(child, "c");
  bool deepGone = false;
  const RoutineHandle keeps = StartRoutine(disabled, disabled.Ticker("d"));
  const RoutineHandle stops = StartRoutine(deep, deep.Ticker("c", &deepGone));
  // Disabling the component leaves its routine running, whereas deactivating the parent further
  // down reaches the child object and ends the routine there for good.
  disabled.setEnabled(false);
  RunUntil(1);
  parent.SetActive(false);
  RunUntil(2);
  parent.SetActive(true);  // coming back does not bring it back
  journal().clear();
  RunUntil(3);
  EXPECT_EQ(journal(), std::vector<std::string>{"d:d.3@3"});
  EXPECT_TRUE(IsRoutineRunning(keeps));
  EXPECT_FALSE(IsRoutineRunning(stops));
  EXPECT_TRUE(deepGone);
}

TEST_F(SchedulerTest, StartingOnInactiveObjectIsRefused) {
  LogCapture log;
  GameObject& obj = world.CreateObject("sleeper");
  SchedProbe& p = Probe(obj, "p");
  obj.SetActive(false);
  const RoutineHandle h = StartRoutine(p, p.Script("r", {{SchedWait::Frame}}));
  // A refused start returns an empty handle and never runs the body, so not even "r.0" is noted.
  // The logged error carries the object's name.
  EXPECT_TRUE(h.empty());
  EXPECT_FALSE(IsRoutineRunning(h));
  RunUntil(2);
  EXPECT_TRUE(journal().empty());
  EXPECT_EQ(world.scheduler().RoutineCount(), 0u);
  EXPECT_TRUE(log.ContainsError("sleeper"));
}

}  // namespace
}  // namespace th
