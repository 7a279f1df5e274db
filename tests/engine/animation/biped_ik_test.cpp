/*
 * Checks how BipedIK, AimConstraint and HandPoser pose the bones of a default humanoid. Tests set
 * a goal and a weight, run a frame, then compare bone positions and rotations with values worked
 * out from the rest pose. Further frames check that results are redone from the underlying pose
 * and don't pile up, and that bones go back when a weight or target is taken away. IKProbe logs
 * the steps of a frame, which pins their order: clip events, OnIKPass, the solve with its
 * OnPostUpdate callbacks, then OnLateFrame.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/services/LogCapture.h"
#include "platform/AimConstraint.h"
#include "platform/Animator.h"
#include "platform/Assets.h"
#include "platform/BipedIK.h"
#include "platform/HandPoser.h"
#include "platform/HumanoidRig.h"
#include "platform/Scene.h"
#include "platform/TypeRegistry.h"
#include "support/TestTempDir.h"

namespace th {
namespace {

constexpr float kIKMillimetre = 0.001f;

float IKDegreesBetween(const Vec3& a, const Vec3& b) {
  // The clamp is needed because rounding can push the dot product of two unit vectors just past 1,
  // where acos gives NaN. Neither vector may have zero length.
  return glm::degrees(std::acos(std::clamp(glm::dot(glm::normalize(a), glm::normalize(b)), -1.0f, 1.0f)));
}

// Precise near zero, unlike an acos of the dot product.
float IKAngle(const Quat& a, const Quat& b) {
  // The turn that leads from a to b. Its vector part has length sin(angle / 2) and w is cos(angle
  // / 2), so a 30 degree turn gives atan2(sin 15, cos 15) doubled. The abs on w makes q and -q,
  // the same rotation, measure alike.
  const Quat d = glm::inverse(a) * b;
  return glm::degrees(2.0f * std::atan2(glm::length(Vec3(d.x, d.y, d.z)), std::abs(d.w)));
}

// Records the frame steps around the IK pass and plants a foot through the animator.
class IKProbe : public Component {
 public:
  static constexpr const char* kTypeName = "TestIKProbe";
  static void Register() { TypeRegistry::Get().Register<IKProbe>().Op("Step", &IKProbe::Step); }
  std::vector<std::string> log;
  bool plantFoot = false;
  Vec3 footGoal{0, 0, 0};
  Vec3 handSeenLate{0, 0, 0};
  void Step() { log.push_back("event"); }
  // Goal and weight are set on each pass, since the animator keeps them for one pass only. The
  // pass is logged even when no foot is planted.
  void OnIKPass() override {
    log.push_back("ik pass");
    if (!plantFoot) return;
    auto* anim = gameObject().GetComponent<Animator>();
    anim->SetIKPosition(IKGoal::LeftFoot, footGoal);
    anim->SetIKPositionWeight(IKGoal::LeftFoot, 1);
  }
  // Stores the hand position here, because reading it after the frame couldn't show whether the
  // solve was done before late-frame code ran.
  void OnLateFrame() override {
    log.push_back("late");
    handSeenLate = gameObject().GetComponent<HumanoidRig>()->GetBone(HumanBone::LeftHand)->position();
  }
};

class BipedIKTest : public ::testing::Test {
 protected:
  void SetUp() override {
    IKProbe::Register();
    // The rig goes on before BipedIK, which works on its bones. The world owns all three objects;
    // the fixture only points at them.
    hero = &world.CreateObject("hero");
    rig = &HumanoidRig::Build(*hero, HumanoidRig::DefaultDescription());
    ik = hero->AddComponent<BipedIK>();
  }
  Transform& Bone(HumanBone b) { return *rig->GetBone(b); }
  Vec3 Pos(HumanBone b) { return rig->GetBone(b)->position(); }

  World world;
  GameObject* hero = nullptr;
  HumanoidRig* rig = nullptr;
  BipedIK* ik = nullptr;
};

class BipedIKReachTest : public BipedIKTest, public ::testing::WithParamInterface<Vec3> {};

TEST_P(BipedIKReachTest, ReachableGoalIsReachedKeepingLengthsAndBendingTheWayAsked) {
  const Vec3 shoulder = Pos(HumanBone::LeftUpperArm);
  const float upperLen = glm::length(Pos(HumanBone::LeftLowerArm) - shoulder);
  const float lowerLen = glm::length(Pos(HumanBone::LeftHand) - Pos(HumanBone::LeftLowerArm));
  // The offset is in world space from the shoulder. The table runs from an almost straight arm,
  // about 0.5 away, to a tightly folded one at about 0.11.
  const Vec3 goal = shoulder + GetParam();
  ik->solver.leftHandEffector.position = goal;
  ik->solver.leftHandEffector.positionWeight = 1;
  world.Frame(1.0f / 60);

  EXPECT_LT(glm::length(Pos(HumanBone::LeftHand) - goal), kIKMillimetre);
  EXPECT_LT(glm::length(Pos(HumanBone::LeftUpperArm) - shoulder), 1e-6f);
  EXPECT_NEAR(glm::length(Pos(HumanBone::LeftLowerArm) - shoulder), upperLen, 1e-5f);
  EXPECT_NEAR(glm::length(Pos(HumanBone::LeftHand) - Pos(HumanBone::LeftLowerArm)), lowerLen, 1e-5f);
  // The straight T-pose arm gives no bend of its own: the elbow takes the
  // solver's bend direction (down and back), seen across the shoulder-goal line.
  const Vec3 dir = glm::normalize(goal - shoulder);
  const Vec3 elbow = Pos(HumanBone::LeftLowerArm) - shoulder;
  // Taking out the part along the shoulder-goal line leaves how far and which way the elbow sticks
  // out. The same is done to the bend direction, so a positive dot product means both lie on the
  // same side of that line.
  const Vec3 off = elbow - dir * glm::dot(elbow, dir);
  Vec3 bend = ik->solver.leftArmBend;
  bend -= dir * glm::dot(bend, dir);
  EXPECT_GT(glm::dot(off, bend), 0.0f);
  EXPECT_EQ(Bone(HumanBone::RightUpperArm).localRotation(), math::Identity()) << "the other arm has weight 0";
}

INSTANTIATE_TEST_SUITE_P(Goals, BipedIKReachTest,
                         ::testing::Values(Vec3(-0.3f, 0.2f, 0.2f), Vec3(0, 0.45f, 0.1f), Vec3(-0.2f, -0.3f, 0.25f),
                                           Vec3(0.1f, 0.1f, 0.35f), Vec3(-0.5f, 0.05f, 0.0f),
                                           Vec3(-0.08f, 0.05f, 0.05f)));

TEST_F(BipedIKTest, UnreachableGoalIsPointedAtWithTheArmStraight) {
  const Vec3 shoulder = Pos(HumanBone::LeftUpperArm);
  const float reach = glm::length(Pos(HumanBone::LeftLowerArm) - shoulder) +
                      glm::length(Pos(HumanBone::LeftHand) - Pos(HumanBone::LeftLowerArm));
  const Vec3 goal = shoulder + Vec3(-0.4f, 1.2f, 0.9f);
  ik->solver.leftHandEffector.position = goal;
  ik->solver.leftHandEffector.positionWeight = 1;
  world.Frame(1.0f / 60);
  // The goal is about 1.55 from the shoulder, beyond both bones together, so the hand should stop
  // on the line to it at full arm length.
  const Vec3 expected = shoulder + glm::normalize(goal - shoulder) * reach;
  EXPECT_LT(glm::length(Pos(HumanBone::LeftHand) - expected), kIKMillimetre);
  EXPECT_LT(IKDegreesBetween(Pos(HumanBone::LeftLowerArm) - shoulder, goal - shoulder), 0.1f);
}

struct IKWeightCase {
  float position, overall, expectedShare;
};

class BipedIKWeightTest : public BipedIKTest, public ::testing::WithParamInterface<IKWeightCase> {};

// The share is the position weight, capped at 1, times the overall weight: 0.5 and 0.5 give 0.25,
// while 2 and 1 give 1. The hand must lie on the straight line from start to goal, not on an arc
// about the shoulder.
TEST_P(BipedIKWeightTest, HandMovesItsShareOfTheWay) {
  const IKWeightCase c = GetParam();
  const Vec3 start = Pos(HumanBone::RightHand);
  const Vec3 goal = Pos(HumanBone::RightUpperArm) + Vec3(0.2f, 0.3f, 0.2f);
  ik->solver.rightHandEffector.position = goal;
  ik->solver.rightHandEffector.positionWeight = c.position;
  ik->solver.IKPositionWeight = c.overall;
  world.Frame(1.0f / 60);
  EXPECT_LT(glm::length(Pos(HumanBone::RightHand) - math::Lerp(start, goal, c.expectedShare)), kIKMillimetre);
}

INSTANTIATE_TEST_SUITE_P(Weights, BipedIKWeightTest,
                         ::testing::Values(IKWeightCase{1, 1, 1}, IKWeightCase{0.5f, 1, 0.5f},
                                           IKWeightCase{1, 0.5f, 0.5f}, IKWeightCase{0.5f, 0.5f, 0.25f},
                                           IKWeightCase{0, 1, 0}, IKWeightCase{1, 0, 0}, IKWeightCase{2, 1, 1}));

TEST_F(BipedIKTest, RotationWeightTurnsTheHandToTheGoal) {
  const Quat goalRotation = math::Euler({20, 70, -30});
  ik->solver.leftHandEffector.position = Pos(HumanBone::LeftUpperArm) + Vec3(-0.2f, 0.3f, 0.2f);
  ik->solver.leftHandEffector.positionWeight = 1;
  ik->solver.leftHandEffector.rotation = goalRotation;
  world.Frame(1.0f / 60);
  EXPECT_EQ(Bone(HumanBone::LeftHand).localRotation(), math::Identity()) << "weight 0: the hand rides on the forearm";
  // Rotation is compared in world space now: the goal holds whatever way the forearm points.
  ik->solver.leftHandEffector.rotationWeight = 1;
  world.Frame(1.0f / 60);
  EXPECT_LT(IKAngle(Bone(HumanBone::LeftHand).rotation(), goalRotation), 0.05f);
}

TEST_F(BipedIKTest, PostSolveCallbackTurnsTheShoulderAndSolvesAgain) {
  const Vec3 goal = Pos(HumanBone::LeftUpperArm) + Vec3(-0.25f, 0.3f, 0.15f);
  ik->solver.leftHandEffector.position = goal;
  ik->solver.leftHandEffector.positionWeight = 1;
  bool skip = false;
  int calls = 0;
  // Update() runs the callbacks again from inside this one, so skip must be set before that call.
  // The first call turns the shoulder and solves again; the nested second call clears skip and
  // returns. That makes 2 calls a frame, and skip is false again when the next frame begins.
  ik->solver.OnPostUpdate.Add([&] {
    ++calls;
    if (ik->solver.IKPositionWeight <= 0) return;
    if (skip) {
      skip = false;
      return;
    }
    Transform* shoulder = ik->solver.ArmParent(true);
    shoulder->setRotation(math::Euler({30, 0, 0}) * shoulder->rotation());
    skip = true;
    ik->solver.Update();
  });
  world.Frame(1.0f / 60);
  EXPECT_EQ(calls, 2);
  EXPECT_NEAR(IKAngle(Bone(HumanBone::LeftShoulder).rotation(), math::Identity()), 30.0f, 0.01f);
  EXPECT_LT(glm::length(Pos(HumanBone::LeftHand) - goal), kIKMillimetre)
      << "the second solve starts from the turned shoulder";

  // Nothing piles up: the turn and the solve are redone from the same pose each frame.
  world.Frame(1.0f / 60);
  // A turn added to last frame's result would read 60 here. The third frame has weight 0, so its
  // callback returns early and adds one call: 2 + 2 + 1 = 5.
  EXPECT_NEAR(IKAngle(Bone(HumanBone::LeftShoulder).rotation(), math::Identity()), 30.0f, 0.01f);

  ik->solver.IKPositionWeight = 0;
  world.Frame(1.0f / 60);
  EXPECT_EQ(calls, 5) << "callbacks still run at weight 0";
  EXPECT_EQ(Bone(HumanBone::LeftShoulder).localRotation(), math::Identity());
  EXPECT_EQ(Bone(HumanBone::LeftUpperArm).localRotation(), math::Identity());
}

// The frame's own solve makes the first call and nested updates make three more; after that the
// chain is cut with a single error that names the object.
TEST_F(BipedIKTest, CallbackThatAlwaysSolvesAgainIsStopped) {
  int calls = 0;
  ik->solver.OnPostUpdate.Add([&] {
    ++calls;
    ik->solver.Update();
  });
  LogCapture logs;
  world.Frame(1.0f / 60);
  EXPECT_EQ(calls, 4);
  ASSERT_EQ(logs.errors().size(), 1u);
  EXPECT_NE(logs.errors()[0].find("'hero'"), std::string::npos);
}

// Callbacks run in the order they were added, so the first one has its turn in frame one before
// the second removes it. Removing an entry while the list is being run must neither skip nor
// repeat the one that is running.
TEST_F(BipedIKTest, RemovedCallbackNoLongerRuns) {
  int a = 0, b = 0;
  const auto idA = ik->solver.OnPostUpdate.Add([&] { ++a; });
  ik->solver.OnPostUpdate.Add([&] {
    ++b;
    ik->solver.OnPostUpdate.Remove(idA);
  });
  world.Frame(1.0f / 60);
  world.Frame(1.0f / 60);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 2);
  EXPECT_EQ(ik->solver.OnPostUpdate.size(), 1u);
}

TEST_F(BipedIKTest, BonesGoBackWhenTheWeightDropsButKeepAChangeMadeSince) {
  ik->solver.leftHandEffector.position = Pos(HumanBone::LeftUpperArm) + Vec3(-0.2f, 0.3f, 0.2f);
  ik->solver.leftHandEffector.positionWeight = 1;
  world.Frame(1.0f / 60);
  ASSERT_NE(Bone(HumanBone::LeftUpperArm).localRotation(), math::Identity());
  ik->solver.leftHandEffector.positionWeight = 0;
  // Game code turns the forearm between frames; the upper arm is IK's alone.
  const Quat mine = math::Euler({0, 0, 10});
  Bone(HumanBone::LeftLowerArm).setLocalRotation(mine);
  // The solver may undo only what it wrote itself. The upper arm still holds the solved rotation
  // and returns to identity, while the forearm was changed since and keeps its 10 degrees.
  world.Frame(1.0f / 60);
  EXPECT_EQ(Bone(HumanBone::LeftUpperArm).localRotation(), math::Identity());
  EXPECT_LT(IKAngle(Bone(HumanBone::LeftLowerArm).localRotation(), mine), 1e-3f);
}

TEST_F(BipedIKTest, IKRunsAfterClipEventsAndOnIKPassAndBeforeLateFrame) {
  test::TestTempDir dir;
  // This fixture leaves the asset root alone, so the test swaps it and restores it on its last
  // line. Keep the checks as EXPECT: a failing ASSERT would return early and leave later tests
  // with a folder that is gone.
  const std::string oldRoot = Assets::Root();
  Assets::SetRoot(dir.path().string());
  test::WriteWholeFile(dir / "c.json", R"({
    "clips": {"c": {"duration": 1, "events": [{"time": 0, "op": "Step"}]}},
    "states": [{"name": "S", "clip": "c"}]})");
  auto* probe = hero->AddComponent<IKProbe>();
  auto* anim = hero->AddComponent<Animator>();
  anim->controller = "c.json";
  const Vec3 goal = Pos(HumanBone::LeftUpperArm) + Vec3(-0.3f, 0.2f, 0.1f);
  ik->solver.leftHandEffector.position = goal;
  ik->solver.leftHandEffector.positionWeight = 1;
  ik->solver.OnPostUpdate.Add([&] { probe->log.push_back("post solve"); });
  world.Frame(1.0f / 60);  // first frames start here
  probe->log.clear();
  // Play starts the state over, so the event at time 0 fires in the next frame. Otherwise the
  // running clip would pass no event until it wraps at 1 s.
  anim->Play("S");
  world.Frame(1.0f / 60);
  EXPECT_EQ(probe->log, (std::vector<std::string>{"event", "ik pass", "post solve", "late"}));
  EXPECT_LT(glm::length(probe->handSeenLate - goal), kIKMillimetre);

  // Limb goals set in OnIKPass hold for that pass only.
  const Vec3 footRest = Pos(HumanBone::LeftFoot);
  probe->footGoal = footRest + Vec3(0.1f, 0.35f, 0.25f);
  probe->plantFoot = true;
  world.Frame(1.0f / 60);
  EXPECT_LT(glm::length(Pos(HumanBone::LeftFoot) - probe->footGoal), kIKMillimetre);
  // The weight is back to 0 once the frame is done, so the foot returns to rest when the probe
  // stops setting it, with no call to clear it.
  EXPECT_EQ(anim->GetIKPositionWeight(IKGoal::LeftFoot), 0.0f);
  EXPECT_GT(glm::dot(Pos(HumanBone::LeftLowerLeg) - Pos(HumanBone::LeftUpperLeg), Vec3(0, 0, 1)), 0.0f)
      << "the knee bends forward";
  probe->plantFoot = false;
  world.Frame(1.0f / 60);
  EXPECT_LT(glm::length(Pos(HumanBone::LeftFoot) - footRest), 1e-5f);
  Assets::SetRoot(oldRoot);
}

// ---- aim ----

struct AimCase {
  const char* name;
  Vec3 targetOffset;  // from the head
  float weight;
  float expectedTurn;  // degrees; negative: the head points straight at the target
};

class AimConstraintTest : public BipedIKTest, public ::testing::WithParamInterface<AimCase> {};

TEST_P(AimConstraintTest, HeadTurnsTowardTheTargetWithinItsLimit) {
  const AimCase c = GetParam();
  GameObject& target = world.CreateObject("look");
  target.transform().setPosition(Pos(HumanBone::Head) + c.targetOffset);
  auto* aim = hero->AddComponent<AimConstraint>();
  aim->target = &target;
  aim->weight = c.weight;
  aim->clampAngle = 80;
  // Several frames show that the turn starts from the unaimed pose each time. At half weight
  // toward 40 degrees, going on from the last result would give 20, 30, 35 where 20 must hold.
  for (int frame = 0; frame < 3; ++frame) {
    world.Frame(1.0f / 60);
    const Vec3 forward = Bone(HumanBone::Head).forward();
    if (c.expectedTurn < 0) {
      EXPECT_LT(IKDegreesBetween(forward, c.targetOffset), 0.05f) << "frame " << frame;
    } else {
      EXPECT_NEAR(IKDegreesBetween(forward, math::kForward), c.expectedTurn, 0.05f) << "frame " << frame;
      // The turn is toward the target, in the plane of the old forward and the target.
      EXPECT_NEAR(glm::dot(forward, glm::cross(math::kForward, c.targetOffset)), 0.0f, 1e-4f);
    }
  }
}

// InFront is about 16 degrees off axis, inside the limit of 80, so it is met exactly.
// BehindIsClamped is about 153 degrees off and stops at 80. HalfWeight puts the target 40 degrees
// up and expects 20.
INSTANTIATE_TEST_SUITE_P(Targets, AimConstraintTest,
                         ::testing::Values(AimCase{"InFront", Vec3(0.5f, 0.3f, 2.0f), 1, -1},
                                           AimCase{"BehindIsClamped", Vec3(-1.0f, 0.0f, -2.0f), 1, 80},
                                           AimCase{"HalfWeight", Vec3(0.0f, std::tan(glm::radians(40.0f)), 1.0f), 0.5f,
                                                   20},
                                           AimCase{"ZeroWeight", Vec3(1.0f, 0.0f, 1.0f), 0, 0}),
                         [](const ::testing::TestParamInfo<AimCase>& info) { return std::string(info.param.name); });

TEST_F(BipedIKTest, AimedObjectOutsideARigTurnsBackWhenTheTargetGoes) {
  GameObject& turret = world.CreateObject("turret");
  const Quat start = math::Euler({0, 10, 0});
  turret.transform().setRotation(start);
  GameObject& target = world.CreateObject("target");
  target.transform().setPosition({0, 3, 3});
  auto* aim = turret.AddComponent<AimConstraint>();
  // There is no rig to supply a head, so the bone is named outright. The turret sits at the
  // origin, which makes the target's position also its direction, and a limit of 180 rules nothing
  // out. The axis is x, so right() is what must face the target.
  aim->bone = &turret;
  aim->axis = {1, 0, 0};
  aim->target = &target;
  aim->clampAngle = 180;
  world.Frame(1.0f / 60);
  EXPECT_LT(IKDegreesBetween(turret.transform().right(), Vec3(0, 3, 3)), 0.05f);
  aim->target = nullptr;
  world.Frame(1.0f / 60);
  EXPECT_LT(IKAngle(turret.transform().rotation(), start), 1e-3f);
}

// ---- hand poser ----

TEST_F(BipedIKTest, HandPoserCopiesFingersByNameOnEitherSide) {
  GameObject& grip = world.CreateObject("grip");
  GameObject& index = world.CreateObject("IndexProximal", &grip.transform());
  index.transform().setLocalRotation(math::Euler({0, 0, -40}));
  world.CreateObject("IndexDistal", &index.transform()).transform().setLocalRotation(math::Euler({0, 0, -60}));
  world.CreateObject("LeftThumbProximal", &grip.transform()).transform().setLocalRotation(math::Euler({10, 0, 0}));
  auto* poser = Bone(HumanBone::LeftHand).gameObject().AddComponent<HandPoser>();
  poser->setPoseRoot(&grip.transform());
  world.Frame(1.0f / 60);
  EXPECT_LT(IKAngle(Bone(HumanBone::LeftIndexProximal).localRotation(), math::Euler({0, 0, -40})), 1e-3f);
  EXPECT_LT(IKAngle(Bone(HumanBone::LeftIndexDistal).localRotation(), math::Euler({0, 0, -60})), 1e-3f);
  EXPECT_LT(IKAngle(Bone(HumanBone::LeftThumbProximal).localRotation(), math::Euler({10, 0, 0})), 1e-3f);
  EXPECT_EQ(Bone(HumanBone::LeftMiddleProximal).localRotation(), math::Identity()) << "no counterpart";

  // Half of the 40 degree pose is 20, measured from the unposed finger. Blending from last frame's
  // result, already at 40, would leave it at 40.
  poser->weight = 0.5f;
  world.Frame(1.0f / 60);
  EXPECT_NEAR(IKAngle(Bone(HumanBone::LeftIndexProximal).localRotation(), math::Identity()), 20.0f, 0.01f);

  // Without a pose root the fingers return to their own rotation and don't stay in the last grip.
  poser->setPoseRoot(nullptr);
  world.Frame(1.0f / 60);
  EXPECT_EQ(Bone(HumanBone::LeftIndexProximal).localRotation(), math::Identity());
}

}  // namespace
}  // namespace th
