/*
 * Exercises the parts around the climber one at a time: the animation driver, the events sent by
 * clips, the hand IK, the head look and the ragdoll. Tests call a part directly or send a message
 * by name, then step the world and compare the result with the easing curve at that moment.
 * ClimberPartsTest builds the level and notes each end of the game, and the rigging and ragdoll
 * fixtures extend it. Frame counts are chosen to land just before, halfway through or just after a
 * tween, so a changed duration shows up here.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "climber/ClimberFixture.h"
#include "hazards/Spider.h"
#include "platform/Puppet.h"
#include "platform/Rigidbody.h"
#include "platform/Tween.h"

namespace TavloGames {
// Shows which climber the event receiver bound itself to.
class ClimberAnimationEventsTestAccess {
 public:
  static Climber* climber(const ClimberAnimationEvents& e) { return e.climber.get(); }
};
class ClimberPuppetControllerTestAccess {
 public:
  // Swaps in a puppet and a spine body made by the test, so the push can be measured on a body
  // that nothing else moves.
  static void Set(ClimberPuppetController& c, th::Puppet* puppet, th::Rigidbody* topSpine) {
    c.puppet = puppet;
    c.TopSpineBody = topSpine;
  }
};
}  // namespace TavloGames

namespace th::test {
namespace {

using TavloGames::ClimberAnimatorControllerTestAccess;
using TavloGames::ThrowableItem;

class ClimberPartsTest : public ClimberFixture {
 protected:
  // The level is built first, so the game manager exists before its event is subscribed to.
  void SetUp() override {
    BuildLevel();
    TavloGames::GameManager::OnGameEnded->Add([this](bool win) { ended.push_back(win); });
  }
  // One entry for each time the game ended, true for a win. Comparing the whole list also catches
  // a win that is reported twice.
  std::vector<bool> ended;
};

// ---- animation driver ----

TEST_F(ClimberPartsTest, DriverFindsTheAnimatorOnItsObjectOrBelow) {
  EXPECT_EQ(driver->_anim.get(), animator);
  // The second half puts the Animator on a child and the driver on the parent. The batch lets both
  // exist before the driver looks for its animator.
  world.BeginCreationBatch();
  GameObject& other = world.CreateObject("Other");
  GameObject& model = world.CreateObject("Model", &other.transform());
  auto* below = model.AddComponent<Animator>();
  auto* d = other.AddComponent<TavloGames::ClimberAnimatorController>();
  world.EndCreationBatch();
  EXPECT_EQ(d->_anim.get(), below);
}

// The limit is tested before adding, not after: 1.5 is refused, but 1.45 is accepted and ends at
// 1.55. EndFastJump returns to 1 whatever was added.
TEST_F(ClimberPartsTest, FastJumpAddsATenthBelowOneAndAHalf) {
  animator->speed = 1.5f;
  driver->AdditiveFastJump();
  EXPECT_FLOAT_EQ(animator->speed, 1.5f);
  animator->speed = 1.45f;
  driver->AdditiveFastJump();
  EXPECT_FLOAT_EQ(animator->speed, 1.55f);
  driver->EndFastJump();
  EXPECT_FLOAT_EQ(animator->speed, 1);
}

TEST_F(ClimberPartsTest, ClimbOutBlocksTheStepTriggersButNotDeath) {
  driver->ClimbOut();
  // Called a second time to show that the block is set and stays set, not toggled.
  driver->ClimbOut();
  EXPECT_TRUE(ClimberAnimatorControllerTestAccess::blocked(*driver));
  driver->ChangeHand(true);
  driver->Charge();
  driver->Jump();
  driver->Hold();
  // None of the four calls may leave a mark. GetBool also reads a trigger that is waiting to be
  // used, so it serves for Charge, Jump and Hold as well as for the plain bool Left.
  EXPECT_FALSE(animator->GetBool("Left"));
  EXPECT_FALSE(animator->GetBool("Charge"));
  EXPECT_FALSE(animator->GetBool("Jump"));
  EXPECT_FALSE(animator->GetBool("Hold"));
  driver->PrepareToClimb();
  driver->Die();
  driver->AdditiveFastJump();
  EXPECT_TRUE(animator->GetBool("ToClimb"));
  EXPECT_TRUE(animator->GetBool("Die"));
  // One addition on the normal speed of 1; the block does not cover speed changes.
  EXPECT_FLOAT_EQ(animator->speed, 1.1f);
}

// ---- animation events, by the names the clips use ----

TEST_F(ClimberPartsTest, EventsBindToTheNearestClimberAbove) {
  EXPECT_EQ(TavloGames::ClimberAnimationEventsTestAccess::climber(*events), climber);
  // A receiver on a child object, as when the animated model sits below the climber, has to search
  // upwards to find it.
  GameObject& model = world.CreateObject("Model", &climberObj->transform());
  auto* below = model.AddComponent<TavloGames::ClimberAnimationEvents>();
  EXPECT_EQ(TavloGames::ClimberAnimationEventsTestAccess::climber(*below), climber);
}

// Walks one full step of the climb by sending the messages a clip would send: placing an item
// makes it the target, Charged starts the jump, Jumped starts the tween, and HoldItem and Holded
// finish the grip.
TEST_F(ClimberPartsTest, StepEventsAdvanceTheCycle) {
  ThrowableItem* first = Handhold({0.3f, 0.5f, 0});
  thrower->onItemPlaced.Raise(first);
  ASSERT_EQ(ClimberTestAccess::lastItem(*climber), first);

  // SendMessage calls methods by name and returns how many receivers took the message. A renamed
  // handler would give 0 here, where in play the event would simply do nothing.
  EXPECT_EQ(climberObj->SendMessage("Charged"), 1);
  EXPECT_TRUE(animator->GetBool("Jump"));
  EXPECT_EQ(climberObj->SendMessage("Jumped"), 1);
  // Twenty frames are a third of a second. No frame ran before this, so the Jump trigger was still
  // pending when it was checked.
  Frames(20);  // the jump tween lands and fires Hold
  EXPECT_TRUE(animator->GetBool("Hold"));
  climberObj->SendMessage("HoldItem");
  EXPECT_FALSE(climber->currentlyAnimatingToJump);
  climberObj->SendMessage("Holded");
  EXPECT_TRUE(log.Contains("Hold Completed"));
  EXPECT_TRUE(capsule->enabled());
}

TEST_F(ClimberPartsTest, DiedSwitchesCameraAndRagdoll) {
  climberObj->SendMessage("Died");
  EXPECT_TRUE(log.Contains("ClimberPuppetController : Dead"));
  // 91 frames are 1.517 s, just past the ease of the follow speed.
  Frames(91);  // 1.5 s
  EXPECT_FLOAT_EQ(camera->FollowSpeed, camera->RagdollFollowSpeed);
  // Together with the 91 frames above this is about 4.85 s, so the camera offset has come down to
  // 0.3 when the height is compared.
  Frames(200);  // past the 4 s start-up ease of the offset
  const float hipsY = climber->playerHips->transform().position().y;
  EXPECT_NEAR(cameraObj->transform().position().y, hipsY + 0.3f, 0.05f) << "the camera follows the hips";
}

TEST_F(ClimberPartsTest, ClimbExitUpWinsOneAndAHalfSecondsLater) {
  // A spider on the wall is knocked off (its behaviour comes with the hazards).
  world.CreateObject("Spider").AddComponent<Spider>();
  // Set above 1 so that the reset on the next message can be seen.
  animator->speed = 1.4f;
  EXPECT_EQ(climberObj->SendMessage("ClimbExitUp"), 1);
  EXPECT_FLOAT_EQ(animator->speed, 1);
  // The checks at 88 and 91 frames enclose the delay of 1.5 s, which would fall on frame 90.
  Frames(88);  // 1.467 s
  EXPECT_TRUE(ended.empty());
  Frames(3);  // 1.517 s
  EXPECT_EQ(ended, std::vector<bool>{true});
  const float headY = climber->head->transform().position().y;
  // Four seconds give the camera time to settle at the head's height plus 0.3 and 0.75.
  Frames(240);
  EXPECT_NEAR(cameraObj->transform().position().y, headY + 0.3f + 0.75f, 1e-2f) << "the camera follows the head";
}

TEST_F(ClimberPartsTest, DanceEndGameWins) {
  // No frame runs between the message and the check, so this win has to be reported at once,
  // without the delay of ClimbExitUp.
  climberObj->SendMessage("Dance_EndGame");
  EXPECT_EQ(ended, std::vector<bool>{true});
}

// ---- hand IK ----

class ClimberRiggingTest : public ClimberPartsTest {
 protected:
  // A power of two is exact in binary, so eight steps are exactly 0.125 s and tween times can be
  // compared without rounding drift, which 1/60 would bring.
  static constexpr float kDt = 1.0f / 64;
  GameObject& Anchor(const char* name, Vec3 at) {
    GameObject& a = world.CreateObject(name);
    a.transform().setPosition(at);
    return a;
  }
  float LeftWeight() const { return ik->solver.leftHandEffector.positionWeight; }
  float RightWeight() const { return ik->solver.rightHandEffector.positionWeight; }
  void Step(int frames) {
    for (int i = 0; i < frames; ++i) world.Frame(kDt);
  }
};

// Opening takes 0.25 s, or 16 steps, and letting go takes 0.1 s. The times overlap: the old hand
// is free while the new one is still closing on its grip.
TEST_F(ClimberRiggingTest, SwitchingHandsOpensOneEffectorAndClosesTheOther) {
  GameObject& a = Anchor("A", {-0.3f, 1.9f, 0.2f});
  GameObject& b = Anchor("B", {0.3f, 2.2f, 0.2f});
  rigging->DoIK(true, &a.transform());
  EXPECT_EQ(ClimberRiggingTestAccess::leftTarget(*rigging), &a);
  EXPECT_EQ(leftPoser->poseRoot.get(), &a);
  Step(8);  // 0.125 s of 0.25
  EXPECT_NEAR(LeftWeight(), EaseValue(kDefaultEase, 0.5f), 1e-4f);
  Step(8);
  EXPECT_FLOAT_EQ(LeftWeight(), 1);
  EXPECT_FLOAT_EQ(RightWeight(), 0);
  EXPECT_EQ(ik->solver.leftHandEffector.position, a.transform().position()) << "the goal follows the anchor";

  rigging->DoIK(false, &b.transform());
  EXPECT_EQ(ClimberRiggingTestAccess::leftTarget(*rigging), nullptr) << "the other target goes at once";
  EXPECT_EQ(ClimberRiggingTestAccess::rightTarget(*rigging), &b);
  EXPECT_EQ(rightPoser->poseRoot.get(), &b);
  Step(4);  // 0.0625 s
  // The left hand is 0.0625 / 0.1 = 0.625 of the way through letting go, so its weight is what
  // remains of the ease.
  EXPECT_NEAR(LeftWeight(), 1 - EaseValue(kDefaultEase, 0.625f), 1e-4f);
  Step(3);  // 0.109 s: the left hand has let go
  EXPECT_FLOAT_EQ(LeftWeight(), 0);
  // Seven steps are 0.109 s, which is 0.4375 of the opening time of the right hand.
  EXPECT_NEAR(RightWeight(), EaseValue(kDefaultEase, 7 * kDt / 0.25f), 1e-4f);
  Step(9);  // 0.25 s
  EXPECT_FLOAT_EQ(RightWeight(), 1);
}

// The solve of a frame aims at where the anchor is in that frame, not where
// it was a frame before, so a hand on a moving handhold does not trail it.
TEST_F(ClimberRiggingTest, TheSolveAimsAtTheAnchorOfTheSameFrame) {
  GameObject& a = Anchor("A", {-0.3f, 1.9f, 0.2f});
  rigging->DoIK(true, &a.transform());
  // Twenty steps are 0.3125 s, longer than the opening, so the weight no longer changes while the
  // anchor moves.
  Step(20);
  Vec3 aimedAt{0, 0, 0};
  // The callback runs as part of the solver's update, so it notes the goal that this solve used.
  // Reading the goal after the frame could hide a late update.
  ik->solver.OnPostUpdate.Add([&] { aimedAt = ik->solver.leftHandEffector.position; });
  for (int i = 1; i <= 5; ++i) {
    a.transform().setPosition({-0.3f, 1.9f + 0.02f * i, 0.2f});  // as a belt carries it
    Step(1);
    EXPECT_EQ(aimedAt, a.transform().position()) << "frame " << i;
  }
}

// The two sides differ here: the right target was already dropped by the switch to the left hand,
// while the left one is kept through OffAll. Its goal goes on following even as the weight falls
// to 0.
TEST_F(ClimberRiggingTest, OffAllKeepsTheLeftTargetFollowing) {
  GameObject& a = Anchor("A", {-0.3f, 1.9f, 0.2f});
  GameObject& b = Anchor("B", {0.3f, 2.2f, 0.2f});
  rigging->DoIK(false, &b.transform());
  Step(20);
  rigging->DoIK(true, &a.transform());
  Step(20);
  rigging->OffAll();
  EXPECT_EQ(ClimberRiggingTestAccess::leftTarget(*rigging), &a);
  EXPECT_EQ(ClimberRiggingTestAccess::rightTarget(*rigging), nullptr);
  // Taken before both anchors move, so a right goal that still followed its old anchor would
  // differ.
  const Vec3 rightGoal = ik->solver.rightHandEffector.position;
  a.transform().setPosition({-0.4f, 2.0f, 0.1f});
  b.transform().setPosition({0.5f, 2.5f, 0.1f});
  Step(7);
  EXPECT_FLOAT_EQ(LeftWeight(), 0);
  EXPECT_FLOAT_EQ(RightWeight(), 0);
  EXPECT_EQ(ik->solver.leftHandEffector.position, a.transform().position());
  EXPECT_EQ(ik->solver.rightHandEffector.position, rightGoal);
}

// Lets go a quarter of the way into the opening. The last 20 steps run past the moment when the
// opening would have finished, so a tween left alive would raise the weight again.
TEST_F(ClimberRiggingTest, OffStopsAnOpeningTween) {
  GameObject& a = Anchor("A", {-0.3f, 1.9f, 0.2f});
  rigging->DoIK(true, &a.transform());
  Step(4);
  rigging->OffLeft();
  Step(7);
  EXPECT_FLOAT_EQ(LeftWeight(), 0);
  Step(20);
  EXPECT_FLOAT_EQ(LeftWeight(), 0) << "the opening tween does not come back";
}

TEST_F(ClimberRiggingTest, ShoulderTurnFollowsTheGrabbingSide) {
  world.BeginCreationBatch();
  // The rotator gets its own batch and exists before the second rigging is created; the rigging
  // made by the fixture came earlier and therefore has none.
  auto* rotator = climberObj->AddComponent<ShoulderRotator>();
  world.EndCreationBatch();
  // The rigging finds its rotator when it is created.
  world.BeginCreationBatch();
  auto* withRotator = climberObj->AddComponent<ClimberRigging>();
  world.EndCreationBatch();
  // Changed from its default, so the check proves that the left side reads this field. The right
  // side is checked with the default turn.
  withRotator->rotateLeft = 12;
  GameObject& a = Anchor("A", {-0.3f, 1.9f, 0.2f});
  withRotator->DoIK(true, &a.transform());
  EXPECT_TRUE(rotator->left);
  EXPECT_FALSE(rotator->right);
  EXPECT_FLOAT_EQ(rotator->rotation.x, 12);
  withRotator->DoIK(false, &a.transform());
  EXPECT_TRUE(rotator->right);
  EXPECT_FALSE(rotator->left);
  EXPECT_FLOAT_EQ(rotator->rotation.x, -60.36f);
  // The fixture's rigging has no rotator and still places the hand.
  rigging->DoIK(true, &a.transform());
  EXPECT_EQ(ClimberRiggingTestAccess::leftTarget(*rigging), &a);
  EXPECT_EQ(leftPoser->poseRoot.get(), &a);
}

// The first solve brings the hand to the goal, the shoulder is then turned, which pulls the hand
// away, and a second solve brings it back. Both the turn and the reach must hold at the end of the
// frame.
TEST_F(ClimberRiggingTest, ShoulderRotatorTurnsTheShoulderAndSolvesAgain) {
  world.BeginCreationBatch();
  auto* rotator = climberObj->AddComponent<ShoulderRotator>();
  world.EndCreationBatch();
  Transform* shoulder = rig->GetBone(HumanBone::LeftShoulder);
  Transform* hand = rig->GetBone(HumanBone::LeftHand);
  // Taken before any solve, as the base for the expected turn and for the check with the solver
  // off.
  const Quat rest = shoulder->rotation();
  const Vec3 goal = hand->position() + Vec3(0.15f, 0.2f, 0.1f);  // within reach
  ik->solver.leftHandEffector.position = goal;
  ik->solver.leftHandEffector.positionWeight = 1;

  rotator->Onlyleft();
  rotator->rotation = {30, 0, 0};
  Step(1);
  // The turn is multiplied from the left, so it is made about world axes and not about the
  // shoulder's own.
  const Quat expected = math::Euler({30, 0, 0}) * rest;
  // Float quaternions: a tenth of a degree is as close as the angle can tell.
  EXPECT_LT(math::Angle(shoulder->rotation(), expected), 0.1f);
  EXPECT_LT(math::Distance(hand->position(), goal), 1e-3f)
      << "the second solve reaches the goal from the turned shoulder";
  EXPECT_FALSE(rotator->skip) << "the nested solve cleared its flag";

  // A total weight of 0 switches the solver off, and the shoulder must then return to its rest
  // rotation in one frame.
  ik->solver.IKPositionWeight = 0;
  Step(1);
  EXPECT_LT(math::Angle(shoulder->rotation(), rest), 0.1f) << "no turn while the solver is off";
}

// ---- head look ----

TEST_F(ClimberPartsTest, LookTargetStartsOnItsRestPoint) {
  // The object was created without a position of its own, so the single frame run by BuildLevel
  // must have placed it here.
  EXPECT_LT(math::Distance(lookTarget->transform().position(), headRig->transform().position()), 1e-5f);
}

// The goal lies 0.6 below the handhold, so 4 becomes 3.4, and the look takes one second. The
// second call comes halfway through the first and must start from the current point, without a
// jump to either end.
TEST_F(ClimberPartsTest, LookFarTweensBelowTheHandholdAndRestartsFromWhereItIs) {
  head->LookToFarObject({1, 3, 0.1f});
  Frames(30);
  const Vec3 halfway = lookTarget->transform().position();
  head->LookToFarObject({-1, 4, 0.1f});
  Frames(30);
  // Thirty frames are half of the second tween, measured from where the first was interrupted.
  const Vec3 mid = math::Lerp(halfway, Vec3(-1, 3.4f, 0.1f), EaseValue(kDefaultEase, 0.5f));
  EXPECT_LT(math::Distance(lookTarget->transform().position(), mid), 1e-3f);
  Frames(40);
  EXPECT_LT(math::Distance(lookTarget->transform().position(), Vec3(-1, 3.4f, 0.1f)), 1e-5f);
  Frames(30);
  EXPECT_LT(math::Distance(lookTarget->transform().position(), Vec3(-1, 3.4f, 0.1f)), 1e-5f) << "it stays there";
}

TEST_F(ClimberPartsTest, StabilizeSnapsBackAndFollowsTheRestPoint) {
  head->LookToFarObject({1, 3, 0.1f});
  Frames(30);
  head->Stabilize();
  Frames(1);
  EXPECT_LT(math::Distance(lookTarget->transform().position(), headRig->transform().position()), 1e-5f);
  EXPECT_FALSE(Tweens::IsTweening(*lookTarget)) << "the look tween was stopped";
  // Moving the climber carries the chest and the rest point on it, but not the look target, which
  // has to be brought along by the controller.
  climberObj->transform().setPosition({0.5f, 2, 0});
  Frames(2);
  EXPECT_LT(math::Distance(lookTarget->transform().position(), headRig->transform().position()), 1e-5f);
  // A new look has to end the following. The climber is moved straight after, so a stabiliser
  // still at work would pull the target away from {1, 2.4, 0.1}.
  head->LookToFarObject({1, 3, 0.1f});
  climberObj->transform().setPosition({0, 0, 0});
  Frames(70);
  EXPECT_LT(math::Distance(lookTarget->transform().position(), Vec3(1, 2.4f, 0.1f)), 1e-5f) << "no stabiliser any more";
}

// ---- ragdoll ----

class ClimberRagdollTest : public ClimberPartsTest {
 protected:
  // The base set-up comes first, since root, climberObj and puppet are needed here. Target and
  // kill duration are filled in before the batch ends.
  void SetUp() override {
    ClimberPartsTest::SetUp();
    world.BeginCreationBatch();
    ragdoll = world.CreateObject("Ragdoll", &root->transform()).AddComponent<Puppet>();
    ragdoll->target = climberObj;
    ragdoll->killDuration = 0.5f;
    world.EndCreationBatch();
    // A free body standing in for the upper spine, so the push reads plainly.
    GameObject& spine = world.CreateObject("Spine");
    spine.transform().setPosition({5, 5, 5});
    topSpine = spine.AddComponent<Rigidbody>();
    // Without gravity the body stays at rest until it is pushed, so its speed along z comes from
    // the push alone.
    topSpine->setUseGravity(false);
    TavloGames::ClimberPuppetControllerTestAccess::Set(*puppet, ragdoll, topSpine);
  }
  Puppet* ragdoll = nullptr;
  Rigidbody* topSpine = nullptr;
};

TEST_F(ClimberRagdollTest, DeadGoesActiveAndPushesAwayFromTheWallAfterTheKillDuration) {
  puppet->Dead(false);
  EXPECT_TRUE(log.Contains("ClimberPuppetController : Dead"));
  EXPECT_EQ(ragdoll->mode(), PuppetMode::Active);
  EXPECT_EQ(ragdoll->state(), PuppetState::Dead);
  constexpr float dt = 1.0f / 200;
  // The push is due 0.01 s after the kill duration, at 0.51 s. The steps are 0.005 s long, so it
  // may be seen up to one step later. A speed below -1 marks it, as the body was at rest before.
  const float pushedAt = RunUntil([&] { return topSpine->velocity().z < -1; }, dt, 2);
  EXPECT_GE(pushedAt, 0.51f - 1e-4f);
  EXPECT_LT(pushedAt, 0.51f + dt + 1e-4f);
  // An impulse of 250 towards negative z gives a speed of 250 divided by the mass.
  EXPECT_NEAR(topSpine->velocity().z, -250 / topSpine->mass(), 1e-2f);
}

// Each call schedules a push of its own and the later one does not replace the earlier, so after a
// second the impulses add up to 500.
TEST_F(ClimberRagdollTest, ASecondDeadPushesAgain) {
  puppet->Dead(false);
  puppet->Dead(false);
  Frames(60);
  EXPECT_NEAR(topSpine->velocity().z, -500 / topSpine->mass(), 1e-2f);
}

TEST_F(ClimberRagdollTest, RagdollTargetIsThePuppetRoot) {
  // Compared by address: the camera needs the moving root body of the puppet, not the animated
  // hips of the rig.
  EXPECT_EQ(climber->GetRagdollTarget(), &ragdoll->root());
  EXPECT_EQ(climber->GetRagdollTarget()->gameObject().name(), "Hips Body");
}

// Alive comes before any frame has run, so both the mode and the state must change back directly
// and not through the kill duration.
TEST_F(ClimberRagdollTest, AliveTurnsThePuppetBackToKinematic) {
  puppet->Dead(false);
  puppet->Alive();
  EXPECT_EQ(ragdoll->mode(), PuppetMode::Kinematic);
  EXPECT_EQ(ragdoll->state(), PuppetState::Alive);
}

}  // namespace
}  // namespace th::test
