/*
 * Exercises a physics ragdoll that is tied to a humanoid rig and switched between following the
 * animated pose, chasing it with muscles and falling limp. The fixture puts a floor, a rigged
 * character and a separate puppet object in one World, and the tests advance it in fixed steps.
 * Most checks compare the position of a bone in the rig with that of the body standing for it. In
 * kinematic mode the bodies follow the bones; once the puppet is dead, the bones follow the
 * bodies. Joint limits, tags and the case of a missing rig are covered as well.
 */
#include "platform/Puppet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/World.h"
#include "engine/services/LogCapture.h"
#include "platform/BoxCollider.h"
#include "platform/Collider.h"
#include "platform/HumanoidRig.h"
#include "platform/Rigidbody.h"

namespace th {
namespace {

constexpr float kPuppetDt = 1.0f / 60;

// The bones expected to have a rigid body. Spine is left out on purpose: one test requires GetBody
// to return null for it.
constexpr HumanBone kPuppetBodies[] = {HumanBone::Hips,          HumanBone::Chest,        HumanBone::Head,
                                       HumanBone::LeftUpperArm,  HumanBone::LeftLowerArm, HumanBone::RightUpperArm,
                                       HumanBone::RightLowerArm, HumanBone::LeftUpperLeg, HumanBone::LeftLowerLeg,
                                       HumanBone::RightUpperLeg, HumanBone::RightLowerLeg};

class PuppetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GameObject& floor = world.CreateObject("floor");
    floor.transform().setPosition({0, -0.5f, 0});
    // A box of height 1 centred at y = -0.5 puts the floor's surface at y = 0, which the height
    // checks rely on.
    floor.AddComponent<BoxCollider>()->setSize({20, 1, 20});
    enemy = &world.CreateObject("enemy");
    hero = &world.CreateObject("hero", &enemy->transform());
    hero->transform().setPosition({0, 1, 0});
    rig = &HumanoidRig::Build(*hero, HumanoidRig::DefaultDescription());
    // The puppet is a sibling of the character, not its child, so moving the hero's transform does
    // not carry the bodies along by parenting.
    GameObject& holder = world.CreateObject("puppet", &enemy->transform());
    holder.setTag("Enemy");
    puppet = holder.AddComponent<Puppet>();
    puppet->target = hero;
  }
  void Run(float seconds) {
    // The small margin stops rounding in the summed time from adding a step: Run(0.25f) gives 15
    // frames, not 16.
    for (float t = 0; t < seconds - 1e-4f; t += kPuppetDt) world.Frame(kPuppetDt);
  }
  // Valid only for bones that have a body, since the pointer is dereferenced unchecked.
  Vec3 BodyPos(HumanBone b) { return puppet->GetBody(b)->transform().position(); }
  Vec3 BonePos(HumanBone b) { return rig->GetBone(b)->position(); }

  World world;
  GameObject* enemy = nullptr;
  GameObject* hero = nullptr;
  HumanoidRig* rig = nullptr;
  Puppet* puppet = nullptr;
};

TEST_F(PuppetTest, AliveKinematicPuppetFollowsThePose) {
  world.Frame(kPuppetDt);
  for (HumanBone b : kPuppetBodies) {
    ASSERT_NE(puppet->GetBody(b), nullptr) << HumanBoneName(b);
    EXPECT_LT(glm::length(BodyPos(b) - BonePos(b)), 1e-4f) << HumanBoneName(b);
    EXPECT_TRUE(puppet->GetBody(b)->isKinematic());
  }
  EXPECT_EQ(puppet->GetBody(HumanBone::Spine), nullptr);
  EXPECT_EQ(&puppet->root(), &puppet->GetBody(HumanBone::Hips)->transform());
  // A body's own up axis runs along its segment.
  const Vec3 along = glm::normalize(BonePos(HumanBone::LeftLowerArm) - BonePos(HumanBone::LeftUpperArm));
  // A dot product of 0.9999 allows less than one degree between the two directions.
  EXPECT_GT(glm::dot(puppet->GetBody(HumanBone::LeftUpperArm)->transform().up(), along), 0.9999f);

  // The pose changes: the arm hangs down, the character rises; gravity does not pull.
  rig->GetBone(HumanBone::LeftUpperArm)->setLocalRotation(math::Euler({0, 0, 70}));
  hero->transform().setPosition({0, 2, 0});
  Run(0.5f);
  for (HumanBone b : kPuppetBodies) EXPECT_LT(glm::length(BodyPos(b) - BonePos(b)), 1e-4f) << HumanBoneName(b);
  EXPECT_LT(BodyPos(HumanBone::LeftLowerArm).y, BodyPos(HumanBone::LeftUpperArm).y - 0.2f);
  // The hips sit 1 above the object's origin, and that origin has just been raised to 2.
  EXPECT_NEAR(BodyPos(HumanBone::Hips).y, 3.0f, 1e-4f);
}

TEST_F(PuppetTest, DeadActivePuppetGoesLimpOverTheKillDurationAndFalls) {
  world.Frame(kPuppetDt);
  const float hipsStart = BodyPos(HumanBone::Hips).y;
  // Segment lengths are measured in the starting pose, before physics can move anything, and serve
  // later to test the joints.
  const float upperArm = glm::length(BonePos(HumanBone::LeftLowerArm) - BonePos(HumanBone::LeftUpperArm));
  const float thigh = glm::length(BonePos(HumanBone::LeftLowerLeg) - BonePos(HumanBone::LeftUpperLeg));
  puppet->killDuration = 0.5f;
  puppet->setMode(PuppetMode::Active);
  puppet->setState(PuppetState::Dead);
  EXPECT_FALSE(puppet->GetBody(HumanBone::Hips)->isKinematic());
  Run(0.25f);
  // Half of the 0.5 second fade has passed. One frame changes the strength by about 0.033, so the
  // tolerance forgives being one step off.
  EXPECT_NEAR(puppet->muscleStrength(), 0.5f, 0.04f);
  Run(0.3f);
  // 0.55 seconds exceed the fade, and the strength must then be exactly zero, not just small.
  EXPECT_EQ(puppet->muscleStrength(), 0.0f);
  Run(2.5f);

  const float hips = BodyPos(HumanBone::Hips).y;
  EXPECT_LT(hips, hipsStart - 0.6f) << "it fell";
  EXPECT_GT(hips, 0.0f) << "onto the floor, not through it";
  // A body may sink slightly into the floor, but none may drop through it.
  for (HumanBone b : kPuppetBodies) EXPECT_GT(BodyPos(b).y, -0.05f) << HumanBoneName(b);
  // The rig shows the ragdoll.
  EXPECT_LT(glm::length(BonePos(HumanBone::Hips) - BodyPos(HumanBone::Hips)), 1e-4f);
  // The joints held the body together.
  auto elbowGap = [&](HumanBone upper, HumanBone lower, float length) {
    // A body's up axis runs along its segment, so its position plus up times the length is where
    // the next joint belongs. The result is how far the joint has been pulled apart.
    const Transform& u = puppet->GetBody(upper)->transform();
    return glm::length(BodyPos(lower) - (u.position() + u.up() * length));
  };
  EXPECT_LT(elbowGap(HumanBone::LeftUpperArm, HumanBone::LeftLowerArm, upperArm), 0.03f);
  EXPECT_LT(elbowGap(HumanBone::RightUpperLeg, HumanBone::RightLowerLeg, thigh), 0.03f);
}

TEST_F(PuppetTest, AliveActivePuppetHoldsThePoseUntilKilled) {
  world.Frame(kPuppetDt);
  const Vec3 hipsStart = BodyPos(HumanBone::Hips);
  puppet->setMode(PuppetMode::Active);
  Run(1.0f);
  EXPECT_EQ(puppet->muscleStrength(), 1.0f);
  EXPECT_LT(glm::length(BodyPos(HumanBone::Hips) - hipsStart), 0.05f);
  EXPECT_LT(glm::length(BodyPos(HumanBone::LeftLowerArm) - BonePos(HumanBone::LeftLowerArm)), 0.05f);

  // With no fade time the strength drops to zero in a single pass, but that pass runs only in the
  // next frame.
  puppet->killDuration = 0;
  puppet->setState(PuppetState::Dead);
  EXPECT_EQ(puppet->muscleStrength(), 1.0f) << "fading starts with the next pass";
  Run(1.0f);
  EXPECT_EQ(puppet->muscleStrength(), 0.0f);
  EXPECT_LT(BodyPos(HumanBone::Hips).y, hipsStart.y - 0.5f);

  // Back to life and to the animation: the bodies snap onto the pose again.
  puppet->setState(PuppetState::Alive);
  puppet->setMode(PuppetMode::Kinematic);
  world.Frame(kPuppetDt);
  // Nothing in the test resets the bones, so reaching the old position means the animated pose
  // itself came back, rather than the bodies following bones left where the ragdoll fell.
  EXPECT_LT(glm::length(BodyPos(HumanBone::Hips) - hipsStart), 1e-4f);
}

TEST_F(PuppetTest, ImpulseOnALimpBodyPushesIt) {
  world.Frame(kPuppetDt);
  puppet->killDuration = 0;
  puppet->setMode(PuppetMode::Active);
  puppet->setState(PuppetState::Dead);
  // This frame takes the muscle strength to zero, so the impulse below meets a limp body.
  world.Frame(kPuppetDt);
  ASSERT_EQ(puppet->muscleStrength(), 0.0f);
  Rigidbody* chest = puppet->GetBody(HumanBone::Chest);
  chest->AddForce({0, 0, -250}, ForceMode::Impulse);
  world.Frame(kPuppetDt);
  EXPECT_LT(chest->velocity().z, -5.0f);
  // At 5 units per second one step covers about 0.083, enough to pass 0.05 within the same frame.
  EXPECT_LT(BodyPos(HumanBone::Chest).z, -0.05f);
}

// Names the two bodies that meet at a joint and the bone that ends the outer segment. A case that
// is not natural bends the joint the opposite way.
struct PuppetFoldCase {
  const char* name;
  HumanBone upper, lower, end;
  bool natural;
};

class PuppetFoldTest : public PuppetTest, public ::testing::WithParamInterface<PuppetFoldCase> {};

// The muscles chase a folded pose; the joint lets the limb get there only when
// it folds the way an elbow or a knee does.
TEST_P(PuppetFoldTest, LimbFoldsOnlyTheNaturalWay) {
  const PuppetFoldCase c = GetParam();
  world.Frame(kPuppetDt);
  puppet->setMode(PuppetMode::Active);
  const Vec3 dir = glm::normalize(BonePos(c.end) - BonePos(c.lower));
  const bool arm = c.upper == HumanBone::LeftUpperArm || c.upper == HumanBone::RightUpperArm;
  // Elbows point down and back, knees forward: the outer segment folds the other way.
  const Vec3 jointPoints = arm ? glm::normalize(Vec3(0, -1, -1)) : Vec3(0, 0, 1);
  // Turning about this axis moves the outer segment away from where the joint points. For a knee,
  // dir is about (0, -1, 0) and the axis comes out as (1, 0, 0), which swings the shin towards -Z.
  Vec3 axis = glm::cross(dir, -jointPoints);
  if (!c.natural) axis = -axis;
  const Quat fold = math::AngleAxis(80, axis);
  Transform& lower = *rig->GetBone(c.lower);
  // Computed once from the starting rotation; reading it inside the loop would add another 80
  // degrees each frame. Multiplying on the left applies the fold in world space.
  const Quat folded = fold * lower.rotation();
  for (int i = 0; i < 90; ++i) {
    lower.setRotation(folded);  // the "animation" this frame
    world.Frame(kPuppetDt);
  }
  // The fold between the two segments, positive the natural way.
  const Vec3 upperDir = puppet->GetBody(c.upper)->transform().up();
  const Vec3 lowerDir = puppet->GetBody(c.lower)->transform().up();
  // Undoes the flip made for the unnatural cases, so a positive angle means a natural fold in
  // every case.
  const Vec3 naturalAxis = c.natural ? axis : -axis;
  const float sine = glm::dot(glm::cross(upperDir, lowerDir), glm::normalize(naturalAxis));
  // A straight limb gives 0 and the full target 80 or -80. The natural cases must pass 65, while
  // the backward ones may yield no more than 8 degrees.
  const float foldDegrees = glm::degrees(std::atan2(sine, glm::dot(upperDir, lowerDir)));
  if (c.natural)
    EXPECT_GT(foldDegrees, 65.0f);
  else
    EXPECT_GT(foldDegrees, -8.0f) << "the joint's limit stops a fold the wrong way";
}

INSTANTIATE_TEST_SUITE_P(
    Limbs, PuppetFoldTest,
    ::testing::Values(
        PuppetFoldCase{"LeftElbow", HumanBone::LeftUpperArm, HumanBone::LeftLowerArm, HumanBone::LeftHand, true},
        PuppetFoldCase{"LeftElbowBackwards", HumanBone::LeftUpperArm, HumanBone::LeftLowerArm, HumanBone::LeftHand,
                       false},
        PuppetFoldCase{"RightElbow", HumanBone::RightUpperArm, HumanBone::RightLowerArm, HumanBone::RightHand, true},
        PuppetFoldCase{"RightKnee", HumanBone::RightUpperLeg, HumanBone::RightLowerLeg, HumanBone::RightFoot, true},
        PuppetFoldCase{"RightKneeBackwards", HumanBone::RightUpperLeg, HumanBone::RightLowerLeg, HumanBone::RightFoot,
                       false}),
    [](const ::testing::TestParamInfo<PuppetFoldCase>& info) { return std::string(info.param.name); });

TEST_F(PuppetTest, BodiesCarryThePuppetsTagAndLeadBackToIt) {
  // No frame has run yet, so the bodies must already be available here.
  Rigidbody* head = puppet->GetBody(HumanBone::Head);
  ASSERT_NE(head, nullptr);
  EXPECT_EQ(head->gameObject().tag(), "Enemy");
  Collider* c = head->gameObject().GetComponent<Collider>();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->gameObject().GetComponentInParent<Puppet>(), puppet);
  EXPECT_EQ(c->attachedRigidbody(), head);
}

TEST_F(PuppetTest, WithoutARigThereIsNoRagdollAndOneError) {
  GameObject& lone = world.CreateObject("lone");
  auto* p = lone.AddComponent<Puppet>();
  // Capture starts after the component was added, so the error must come from the calls below.
  LogCapture logs;
  EXPECT_EQ(p->GetBody(HumanBone::Hips), nullptr);
  p->setMode(PuppetMode::Active);
  world.Frame(kPuppetDt);
  world.Frame(kPuppetDt);
  EXPECT_EQ(&p->root(), &lone.transform());
  // The lookup, the mode change and two frames all meet the missing rig, yet the problem is
  // reported once. Meanwhile root() falls back to the puppet's own transform.
  ASSERT_EQ(logs.errors().size(), 1u);
  EXPECT_NE(logs.errors()[0].find("'lone'"), std::string::npos);
}

}  // namespace
}  // namespace th
