/*
 * Runs Animator through whole frames and compares what shows from outside: state names, normalized
 * time, clip events, log lines and bone angles. The shared fixture points the global asset root at
 * a temporary folder, writes a controller there as JSON and gives its relative path to an Animator
 * in a World. Tests then set parameters or call Play, step world.Frame by times picked to land on
 * known values, and read the outcome. Clip events reach AnimProbe, a component on the same object
 * that logs each call.
 */
#include "platform/Animator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/services/LogCapture.h"
#include "platform/Assets.h"
#include "platform/HumanoidRig.h"
#include "platform/Scene.h"
#include "platform/TypeRegistry.h"
#include "support/TestTempDir.h"

namespace th {
namespace {

// Receives clip events by name.
class AnimProbe : public Component {
 public:
  static constexpr const char* kTypeName = "TestAnimProbe";
  // The names given to Op are what a clip event's "op" field must spell. SetUp calls this before
  // each test, so it has to stand being repeated in one process.
  static void Register() {
    TypeRegistry::Get()
        .Register<AnimProbe>()
        .Op("Hit", &AnimProbe::Hit)
        .Op("Tag", &AnimProbe::Tag)
        .Op("Count", &AnimProbe::Count)
        .Op("Disable", &AnimProbe::Disable);
  }
  std::vector<std::string> log;
  void Hit() { log.push_back("Hit"); }
  void Tag(const std::string& s) { log.push_back(s); }
  void Count(int n) { log.push_back("Count " + std::to_string(n)); }
  // Runs inside the animator's own event dispatch, so it switches the animator off while later
  // events of the same step still wait. The probe's object must carry an Animator.
  void Disable() {
    log.push_back("Disable");
    gameObject().GetComponent<Animator>()->setEnabled(false);
  }
};

class AnimatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AnimProbe::Register();
    // The root is process-wide, so the old value is saved before it is replaced and TearDown can
    // put it back for tests that follow.
    oldRoot_ = Assets::Root();
    Assets::SetRoot(dir_.path().string());
    std::filesystem::create_directories(dir_ / "animators");
  }
  void TearDown() override { Assets::SetRoot(oldRoot_); }

  // Returns the path relative to the asset root. The counter gives each call its own file, c0.json
  // then c1.json, so two animators in one test don't share a controller.
  std::string WriteController(const std::string& json) {
    const std::string rel = "animators/c" + std::to_string(files_++) + ".json";
    test::WriteWholeFile(dir_ / rel, json);
    return rel;
  }
  // An object with a probe first, then the animator, as a scene would build it.
  Animator& Make(const std::string& json, GameObject** objOut = nullptr) {
    GameObject& obj = world.CreateObject("hero");
    // Overwritten by each call, so a test that makes two objects must save the first probe in
    // between.
    probe = obj.AddComponent<AnimProbe>();
    // The batch spans adding the component and naming its controller, so both are in place when it
    // ends and currentState() can be read before any frame.
    world.BeginCreationBatch();
    Animator* a = obj.AddComponent<Animator>();
    a->controller = WriteController(json);
    world.EndCreationBatch();
    if (objOut) *objOut = &obj;
    return *a;
  }

  World world;
  AnimProbe* probe = nullptr;
  test::TestTempDir dir_;

 private:
  std::string oldRoot_;
  int files_ = 0;
};

// The tests compute with these numbers. Speed 0.7 goes from Idle to Run, 0.2 goes back, and
// exactly 0.5 moves neither way. Jump needs Go and Fast together and is left by time alone:
// exitTime 1 means one full length of its 0.5 s clip. Lives starts at 3, so the any-state rule to
// Dead stays quiet until a test sets 0.
const char* kAnimMachine = R"({
  "parameters": [
    {"name": "Go", "type": "trigger"},
    {"name": "Other", "type": "trigger"},
    {"name": "Fast", "type": "bool"},
    {"name": "Speed", "type": "float", "default": 0},
    {"name": "Lives", "type": "int", "default": 3}
  ],
  "clips": {"idle": {"duration": 1}, "run": {"duration": 0.5}, "jump": {"duration": 0.5}},
  "entry": "Idle",
  "states": [
    {"name": "Idle", "clip": "idle"},
    {"name": "Run", "clip": "run"},
    {"name": "Jump", "clip": "jump", "loop": false},
    {"name": "Land", "clip": "idle"},
    {"name": "Dead", "clip": "idle", "loop": false}
  ],
  "transitions": [
    {"from": "*", "to": "Dead", "when": [{"parameter": "Lives", "op": "==", "value": 0}]},
    {"from": "Idle", "to": "Run", "when": [{"parameter": "Speed", "op": ">", "value": 0.5}]},
    {"from": "Run", "to": "Idle", "when": [{"parameter": "Speed", "op": "<", "value": 0.5}]},
    {"from": "Idle", "to": "Jump", "when": [{"parameter": "Go"}, {"parameter": "Fast"}]},
    {"from": "Jump", "to": "Land", "exitTime": 1}
  ]
})";

constexpr float kAnimDt = 0.125f;  // exact in binary, so exit times land on frames

TEST_F(AnimatorTest, TriggerWaitsForTheOtherConditionsAndIsConsumedByItsTransition) {
  Animator& a = Make(kAnimMachine);
  EXPECT_EQ(a.currentState(), "Idle");
  a.SetTrigger("Go");
  a.SetTrigger("Other");
  // Two frames show that an unused trigger isn't dropped when a frame ends. Speed is 0, so Run
  // can't take over from Idle meanwhile.
  world.Frame(kAnimDt);
  world.Frame(kAnimDt);
  EXPECT_EQ(a.currentState(), "Idle") << "Fast is still false";
  EXPECT_TRUE(a.GetBool("Go")) << "an unused trigger stays set";

  a.SetBool("Fast", true);
  world.Frame(kAnimDt);
  EXPECT_EQ(a.currentState(), "Jump");
  EXPECT_FALSE(a.GetBool("Go")) << "the transition consumed its trigger";
  EXPECT_TRUE(a.GetBool("Other")) << "a trigger no transition tested stays set";
}

TEST_F(AnimatorTest, ExitTimeLeavesOnTheFrameThatReachesIt) {
  Animator& a = Make(kAnimMachine);
  a.SetBool("Fast", true);
  a.SetTrigger("Go");
  // Entering Jump leaves its clock at 0: this frame's 0.125 s isn't credited to the new state, so
  // four more frames are needed to reach 1.0.
  world.Frame(kAnimDt);
  ASSERT_EQ(a.currentState(), "Jump");
  // 0.5 s clip at 0.125 s a frame: normalized 0.25, 0.5, 0.75 stay, 1.0 leaves.
  for (int i = 0; i < 3; ++i) {
    world.Frame(kAnimDt);
    EXPECT_EQ(a.currentState(), "Jump") << "frame " << i;
  }
  world.Frame(kAnimDt);
  EXPECT_EQ(a.currentState(), "Land");
}

TEST_F(AnimatorTest, FloatAndIntConditionsAndAnyState) {
  Animator& a = Make(kAnimMachine);
  a.SetFloat("Speed", 0.7f);
  world.Frame(kAnimDt);
  EXPECT_EQ(a.currentState(), "Run");
  a.SetFloat("Speed", 0.2f);
  world.Frame(kAnimDt);
  EXPECT_EQ(a.currentState(), "Idle");

  a.SetFloat("Speed", 0.7f);
  world.Frame(kAnimDt);
  ASSERT_EQ(a.currentState(), "Run");
  a.SetInteger("Lives", 0);
  world.Frame(kAnimDt);
  EXPECT_EQ(a.currentState(), "Dead");
  // The any-state transition does not keep restarting its own target.
  world.Frame(kAnimDt);
  world.Frame(kAnimDt);
  EXPECT_EQ(a.currentState(), "Dead");
  // Two frames after the entry frame make 0.25 of the 1 s clip. Had the rule fired again while
  // Lives is still 0, the clock would have been set back.
  EXPECT_FLOAT_EQ(a.normalizedTime(), 2 * kAnimDt);
}

TEST_F(AnimatorTest, UnknownOrMistypedParameterIsIgnoredWithOneLogLine) {
  Animator& a = Make(kAnimMachine);
  LogCapture logs;
  // Three calls name Nope, through two different setters, yet give one line; the mistyped Fast
  // gives the second. Repeats are thus told by parameter name, so a setter called every frame
  // doesn't flood the log.
  a.SetBool("Nope", true);
  a.SetBool("Nope", true);
  a.SetTrigger("Nope");
  a.SetFloat("Fast", 3.0f);  // Fast is a bool
  EXPECT_FALSE(a.GetBool("Fast"));
  const auto lines = logs.lines();
  ASSERT_EQ(lines.size(), 2u) << ::testing::PrintToString(lines);
  EXPECT_NE(lines[0].find("'Nope'"), std::string::npos);
  EXPECT_NE(lines[1].find("'Fast' is a bool, not a float"), std::string::npos);
  EXPECT_TRUE(logs.errors().empty());
  world.Frame(kAnimDt);
  EXPECT_EQ(a.currentState(), "Idle");
}

TEST_F(AnimatorTest, PlayJumpsToAStateAtOnce) {
  Animator& a = Make(kAnimMachine);
  // No frame follows, so the checks read what the call itself did: Land is current and there is no
  // blend from Idle.
  a.Play("Land");
  EXPECT_EQ(a.currentState(), "Land");
  EXPECT_FALSE(a.inTransition());
}

// ---- events ----

const char* kAnimEventMachine = R"({
  "clips": {
    "loop": {"duration": 1, "events": [
      {"time": 1, "op": "Tag", "arg": "end"},
      {"time": 0, "op": "Tag", "arg": "start"},
      {"time": 0.25, "op": "Tag", "arg": "quarter"}
    ]},
    "once": {"duration": 1, "events": [
      {"time": 0.5, "op": "Tag", "arg": "middle"},
      {"time": 1, "op": "Tag", "arg": "end"}
    ]}
  },
  "states": [{"name": "Loop", "clip": "loop"}, {"name": "Once", "clip": "once", "loop": false}]
})";

struct AnimEventCase {
  float speed;
  float frame;  // seconds per frame; long ones step over several events
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter; without it a
// failing case shows up as raw bytes.
void PrintTo(const AnimEventCase& c, std::ostream* os) {
  *os << "speed " << c.speed << ", frame " << c.frame << " s";
}

class AnimatorEventTest : public AnimatorTest, public ::testing::WithParamInterface<AnimEventCase> {};

// Runs a looping and a one-shot state side by side and checks their logs against a list worked out
// from the distance covered. The loop clip lists its events as 1, 0, 0.25, so a matching log also
// shows that they fire by time and not in file order.
TEST_P(AnimatorEventTest, EachEventFiresOncePerPassInOrder) {
  const AnimEventCase c = GetParam();
  GameObject* loopObj = nullptr;
  Animator& loop = Make(kAnimEventMachine, &loopObj);
  AnimProbe* loopProbe = probe;
  Animator& once = Make(kAnimEventMachine);
  AnimProbe* onceProbe = probe;
  once.Play("Once");
  loop.speed = once.speed = c.speed;

  const double perFrame = static_cast<double>(c.frame) * c.speed;
  // Picks the frame count nearest to 3.6 passes, but at least one. At speed 1 with 0.35 s frames,
  // 3.6 / 0.35 is 10.29, so 10 frames cover 3.5 passes. Both clips last 1 s, which makes seconds
  // times speed the normalized time.
  const int frames = std::max(1, static_cast<int>(std::lround(3.6 / perFrame)));
  const double total = frames * perFrame;
  // Keep the table honest: the end of the run must not sit on an event time.
  const double frac = total - std::floor(total);
  // Takes the distance to the nearest event at 0, 0.25 or 1. Closer than 0.01, rounding summed
  // over hundreds of frames could decide whether the last event fires.
  ASSERT_GT(std::min(std::abs(frac - 0.25), std::min(frac, 1 - frac)), 0.01) << total;
  for (int i = 0; i < frames; ++i) world.Frame(c.frame);

  // Per pass: start, quarter, end; a pass's end comes before the next start.
  std::vector<std::string> expected;
  // Pass k spans k to k + 1. A total of 3.5 gives three full passes, then start and quarter, since
  // 3.25 is reached and 4 is not: 11 entries.
  for (int k = 0; k <= static_cast<int>(total); ++k) {
    expected.push_back("start");
    if (k + 0.25 <= total) expected.push_back("quarter");
    if (k + 1 <= total) expected.push_back("end");
  }
  EXPECT_EQ(loopProbe->log, expected) << "normalized time " << total;
  // The one-shot clip runs for more than three of its lengths and still reports each event once,
  // while the looping state's normalized time below keeps counting whole passes.
  EXPECT_EQ(onceProbe->log, (std::vector<std::string>{"middle", "end"}));
  EXPECT_NEAR(loop.normalizedTime(), total, 1e-4);
  EXPECT_EQ(loopObj->name(), "hero");
}

INSTANTIATE_TEST_SUITE_P(Speeds, AnimatorEventTest,
                         ::testing::Values(AnimEventCase{0.5f, 1.0f / 60}, AnimEventCase{1.0f, 1.0f / 60},
                                           AnimEventCase{1.5f, 1.0f / 60}, AnimEventCase{0.5f, 0.35f},
                                           AnimEventCase{1.0f, 0.35f}, AnimEventCase{1.5f, 0.35f},
                                           AnimEventCase{1.0f, 1.3f}, AnimEventCase{1.5f, 1.3f}));

TEST_F(AnimatorTest, EventArgumentsUnknownOperationsAndAnEventThatStopsTheAnimator) {
  Animator& a = Make(R"({
    "clips": {"c": {"duration": 1, "events": [
      {"time": 0.1, "op": "Count", "arg": 7},
      {"time": 0.2, "op": "NoSuchOperation"},
      {"time": 0.3, "op": "Hit"},
      {"time": 0.4, "op": "Disable"},
      {"time": 0.5, "op": "Hit"}
    ]}},
    "states": [{"name": "S", "clip": "c"}]
  })");
  world.Frame(0.6f);  // steps over all five at once
  // An operation the probe lacks is skipped without holding up the events after it. Disable takes
  // effect at once, so the Hit at 0.5 is dropped although this step already covers it.
  EXPECT_EQ(probe->log, (std::vector<std::string>{"Count 7", "Hit", "Disable"}));
  world.Frame(0.6f);
  EXPECT_EQ(probe->log.size(), 3u) << "a disabled animator stands still";
  a.setEnabled(true);
  world.Frame(0.1f);  // 0.6 -> 0.7 passes nothing
  EXPECT_EQ(probe->log.size(), 3u);
}

TEST_F(AnimatorTest, SpeedZeroStillFiresTheEntryEventOnceAndNothingElse) {
  Animator& a = Make(kAnimEventMachine);
  // Time never leaves 0, so entering the state has to fire the event at 0. Firing whatever sits at
  // the current time would log it on all five frames.
  a.speed = 0;
  for (int i = 0; i < 5; ++i) world.Frame(0.5f);
  EXPECT_EQ(probe->log, (std::vector<std::string>{"start"}));
}

// ---- loading errors ----

struct AnimLoadCase {
  const char* name;
  const char* json;  // null: no file at all
  std::vector<std::string> mentions;
};

class AnimatorLoadErrorTest : public AnimatorTest, public ::testing::WithParamInterface<AnimLoadCase> {};

TEST_P(AnimatorLoadErrorTest, IsLoggedWithFileAndPlaceAndLeavesTheAnimatorInert) {
  const AnimLoadCase& c = GetParam();
  LogCapture logs;
  GameObject& obj = world.CreateObject("hero");
  auto* a = obj.AddComponent<Animator>();
  a->controller = c.json ? WriteController(c.json) : "animators/missing.json";
  EXPECT_FALSE(a->valid());
  world.Frame(0.1f);
  // With no usable controller the state name is empty, and a frame or a setter call passes without
  // effect.
  EXPECT_EQ(a->currentState(), "");
  a->SetBool("Fast", true);  // ignored, not a crash
  const auto errors = logs.errors();
  ASSERT_FALSE(errors.empty());
  const std::string& first = errors.front();
  EXPECT_NE(first.find(Assets::Path(a->controller)), std::string::npos) << first;
  for (const std::string& m : c.mentions) EXPECT_NE(first.find(m), std::string::npos) << first;
}

// Each case breaks one thing and lists the words that must place it, with transitions, conditions
// and keys counted from 0. BadJson expects ":3:" because its doubled comma is on the third line of
// the text. The lambda makes the case name part of the test name, so it may hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Files, AnimatorLoadErrorTest,
    ::testing::Values(
        AnimLoadCase{"MissingFile", nullptr, {"file not found"}},
        AnimLoadCase{"BadJson", "{\n  \"states\": [\n    {\"name\": \"A\",, }\n", {":3:", "not valid JSON"}},
        AnimLoadCase{"UnknownStateInTransition",
                     R"({"clips": {"c": {"duration": 1}}, "states": [{"name": "Idle", "clip": "c"}],
                         "transitions": [{"from": "Idle", "to": "Nowhere", "exitTime": 1}]})",
                     {"transition 0 ('Idle' to 'Nowhere')", "unknown state 'Nowhere'"}},
        AnimLoadCase{
            "UnknownParameterInCondition",
            R"({"clips": {"c": {"duration": 1}}, "states": [{"name": "A", "clip": "c"}, {"name": "B", "clip": "c"}],
                         "transitions": [{"from": "A", "to": "B", "when": [{"parameter": "Missing"}]}]})",
            {"transition 0 ('A' to 'B') condition 0", "unknown parameter 'Missing'"}},
        AnimLoadCase{"UnknownClip",
                     R"({"states": [{"name": "Idle", "clip": "nope"}]})",
                     {"state 'Idle'", "unknown clip 'nope'"}},
        AnimLoadCase{"OpThatDoesNotFitTheType",
                     R"({"parameters": [{"name": "Left", "type": "bool"}], "clips": {"c": {"duration": 1}},
                         "states": [{"name": "A", "clip": "c"}],
                         "transitions": [{"from": "A", "to": "A", "when": [{"parameter": "Left", "op": ">", "value": 1}]}]})",
                     {"op '>' does not apply to bool 'Left'"}},
        AnimLoadCase{
            "KeyOutsideTheClip",
            R"({"clips": {"c": {"duration": 1, "curves": [{"bone": "Head", "rotation": [[0, 0, 0, 0], [2, 0, 0, 0]]}]}},
                         "states": [{"name": "A", "clip": "c"}]})",
            {"clip 'c' curve 'Head' rotation key 1", "outside the clip"}},
        AnimLoadCase{
            "MisspelledKey",
            R"({"clips": {"c": {"duration": 1}}, "states": [{"name": "A", "clip": "c"}, {"name": "B", "clip": "c"}],
                         "transitions": [{"from": "A", "to": "B", "exitTme": 1}]})",
            {"transition 0", "unknown key 'exitTme'"}}),
    [](const ::testing::TestParamInfo<AnimLoadCase>& info) { return std::string(info.param.name); });

// ---- posing the rig ----

class AnimatorPoseTest : public AnimatorTest {
 protected:
  Animator& MakeRigged(const std::string& json) {
    GameObject& obj = world.CreateObject("hero");
    // The rig is built before the animator is added, so the bones exist by the time its curves
    // look for them.
    rig = &HumanoidRig::Build(obj, HumanoidRig::DefaultDescription());
    world.BeginCreationBatch();
    Animator* a = obj.AddComponent<Animator>();
    a->controller = WriteController(json);
    world.EndCreationBatch();
    return *a;
  }
  // Unsigned degrees away from identity, the arm's rest pose. The rotation is local, so a turned
  // parent bone doesn't change the result.
  float ArmAngle() const {
    return math::Angle(rig->GetBone(HumanBone::LeftUpperArm)->localRotation(), math::Identity());
  }
  HumanoidRig* rig = nullptr;
};

// A key is a time followed by three values: [1, 0, 0, 90] is 90 degrees about z at 1 s, and [0, 0,
// 1.2, 0] puts Hips at y 1.2. A single key holds for the whole clip. Reach names both a parameter
// and a state, which are looked up separately.
const char* kAnimPoseMachine = R"({
  "parameters": [{"name": "Raise", "type": "trigger"}, {"name": "Reach", "type": "float"}],
  "clips": {
    "down": {"duration": 1, "curves": [{"bone": "LeftUpperArm", "rotation": [[0, 0, 0, 0]]}]},
    "sweep": {"duration": 1, "curves": [{"bone": "LeftUpperArm", "rotation": [[0, 0, 0, 0], [1, 0, 0, 90]]}]},
    "up": {"duration": 1, "curves": [{"bone": "LeftUpperArm", "rotation": [[0, 0, 0, 60]]},
                                     {"bone": "Hips", "position": [[0, 0, 1.2, 0]]}]}
  },
  "states": [
    {"name": "Down", "clip": "down"},
    {"name": "Sweep", "clip": "sweep", "loop": false},
    {"name": "Up", "clip": "up"},
    {"name": "Reach", "blend": {"parameter": "Reach", "clips": [{"clip": "down", "threshold": 0}, {"clip": "up", "threshold": 1}]}}
  ],
  "transitions": [{"from": "Down", "to": "Up", "when": [{"parameter": "Raise"}], "duration": 0.5}]
})";

TEST_F(AnimatorPoseTest, CurvesInterpolateAndMoveTheHand) {
  Animator& a = MakeRigged(kAnimPoseMachine);
  a.Play("Sweep");
  const Vec3 handBefore = rig->GetBone(HumanBone::LeftHand)->position();
  world.Frame(0.5f);
  EXPECT_NEAR(ArmAngle(), 45.0f, 0.01f);
  const Vec3 handAfter = rig->GetBone(HumanBone::LeftHand)->position();
  EXPECT_GT(glm::length(handAfter - handBefore), 0.2f) << "the hand follows the posed arm";
  // Bones no clip names keep their pose.
  EXPECT_EQ(rig->GetBone(HumanBone::RightUpperArm)->localRotation(), math::Identity());
  world.Frame(2.0f);
  EXPECT_NEAR(ArmAngle(), 90.0f, 0.01f) << "a clip that does not loop holds its last key";
}

TEST_F(AnimatorPoseTest, TransitionBlendsOverItsDuration) {
  Animator& a = MakeRigged(kAnimPoseMachine);
  world.Frame(0.1f);
  const float hipsRest = rig->GetBone(HumanBone::Hips)->localPosition().y;
  a.SetTrigger("Raise");
  // The frame that starts the transition adds none of its 0.1 s to the blend, so the pose is still
  // Down although currentState() names the target. The next 0.25 s is half of the 0.5 s duration:
  // the arm is at 30 of 60 degrees and Hips midway between rest and 1.2.
  world.Frame(0.1f);
  EXPECT_TRUE(a.inTransition());
  EXPECT_EQ(a.currentState(), "Up");
  EXPECT_NEAR(ArmAngle(), 0.0f, 0.01f) << "the blend starts from the old pose";
  world.Frame(0.25f);
  EXPECT_NEAR(ArmAngle(), 30.0f, 0.01f);
  EXPECT_NEAR(rig->GetBone(HumanBone::Hips)->localPosition().y, (hipsRest + 1.2f) / 2, 1e-4f);
  world.Frame(0.25f);
  EXPECT_FALSE(a.inTransition());
  EXPECT_NEAR(ArmAngle(), 60.0f, 0.01f);
}

TEST_F(AnimatorPoseTest, OneDimensionalBlendFollowsItsParameter) {
  Animator& a = MakeRigged(kAnimPoseMachine);
  a.Play("Reach");
  // A quarter of the way from threshold 0 to 1 mixes 0 and 60 degrees into 15.
  a.SetFloat("Reach", 0.25f);
  world.Frame(0.1f);
  EXPECT_NEAR(ArmAngle(), 15.0f, 0.01f);
  a.SetFloat("Reach", 3.0f);
  world.Frame(0.1f);
  EXPECT_NEAR(ArmAngle(), 60.0f, 0.01f) << "beyond the last threshold the last clip plays alone";
}

// The object has no HumanoidRig, so the curve's bone name is looked up among its descendants; Leg1
// is a grandchild, below Body. Half of the 1 s clip gives half of the 40 degrees.
TEST_F(AnimatorPoseTest, NamesOutsideTheRigBindToObjectsBelowTheAnimator) {
  GameObject& obj = world.CreateObject("spider");
  GameObject& leg = world.CreateObject("Leg1", &world.CreateObject("Body", &obj.transform()).transform());
  auto* a = obj.AddComponent<Animator>();
  a->controller = WriteController(R"({
    "clips": {"walk": {"duration": 1, "curves": [{"bone": "Leg1", "rotation": [[0, 0, 0, 0], [1, 40, 0, 0]]}]}},
    "states": [{"name": "Walk", "clip": "walk"}]
  })");
  world.Frame(0.5f);
  EXPECT_NEAR(math::Angle(leg.transform().localRotation(), math::Identity()), 20.0f, 0.01f);
}

}  // namespace
}  // namespace th
