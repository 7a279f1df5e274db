/*
 * Steps a small world frame by frame and checks the height that CameraFollower gives its camera.
 * The fixture places a camera at height 0 and three possible targets at different heights, so the
 * final height tells which target is being followed. Create starts the following, PlayerDead
 * switches to the hips, and Finisher switches to the head. Tests that need a constant goal go
 * through CreateSettled, which removes the opening rise first.
 */
#include <gtest/gtest.h>

#include "camera/CameraFollower.h"
#include "platform/Scene.h"
#include "platform/Tween.h"
#include "support/GameFixture.h"

class CameraFollowerTestAccess {
 public:
  // Returns a reference, so a test can change the value before Create, while offSet below is
  // handed out as a copy for reading.
  static float& ekYOffset(CameraFollower& c) { return c.ek_Y_Offset; }
  static float offSet(const CameraFollower& c) { return c.offSet; }
};

namespace th::test {
namespace {

class CameraFollowerTest : public GameFixture {
 protected:
  // The resting offset is 0.3, so the heights 10, 4 and 12 give goals of 10.3 on the climber, 4.3
  // on the hips and 12.3 plus the finishing lift on the head. The odd x and the tilt of the camera
  // are there to reveal a follower that overwrites them.
  void SetUp() override {
    cameraObj = &world.CreateObject("Main Camera");
    cameraObj->transform().setPosition({1.5f, 0, -10});
    cameraObj->transform().setEulerAngles({10, 0, 0});
    follower = cameraObj->AddComponent<CameraFollower>();
    climber = &world.CreateObject("Climber");
    hips = &world.CreateObject("Hips Body");
    head = &world.CreateObject("Head");
    climber->transform().setPosition({0, 10, -0.2f});
    hips->transform().setPosition({0, 4, -0.5f});
    head->transform().setPosition({0, 12, -0.2f});
  }
  // Without the start-up rise, so the desired height holds still.
  void CreateSettled() {
    // Has to come before Create, where the rise enters the offset; set afterwards, it would leave
    // the height moving through the first seconds.
    CameraFollowerTestAccess::ekYOffset(*follower) = 0;
    follower->Create(&climber->transform(), &hips->transform());
  }
  float Y() const { return cameraObj->transform().position().y; }

  GameObject* cameraObj = nullptr;
  CameraFollower* follower = nullptr;
  GameObject* climber = nullptr;
  GameObject* hips = nullptr;
  GameObject* head = nullptr;
};

TEST_F(CameraFollowerTest, InstanceIsTheLastCreated) {
  EXPECT_EQ(CameraFollower::Instance.get(), follower);
  auto* second = world.CreateObject("Second").AddComponent<CameraFollower>();
  EXPECT_EQ(CameraFollower::Instance.get(), second);
}

// The climber already stands at 10, so any following before Create would lift the camera from 0.
TEST_F(CameraFollowerTest, StillUntilCreated) {
  Frames(30);
  EXPECT_FLOAT_EQ(Y(), 0);
}

// The step is FollowSpeed times the frame time: 9 / 60 = 0.15 of the gap, which leaves 0.85 of it.
// From 0 the gap goes 10.3, 8.755, 7.44 and so on, so the ratio is tested and not the distance.
TEST_F(CameraFollowerTest, CoversFifteenPercentOfTheGapPerFrameAtSixtyFps) {
  CreateSettled();
  EXPECT_FLOAT_EQ(follower->FollowSpeed, 9);
  const float desired = 10.3f;
  float gap = desired - Y();
  for (int i = 0; i < 5; ++i) {
    Frames(1);
    const float now = desired - Y();
    EXPECT_NEAR(now / gap, 0.85f, 1e-4f) << "frame " << i;
    gap = now;
  }
}

// Without the clamp the camera would shoot past to 10.3 x 1.8 = 18.54.
TEST_F(CameraFollowerTest, ALongFrameLandsOnTheDesiredHeight) {
  CreateSettled();
  world.Frame(0.2f);  // 0.2 s x 9 = 1.8: clamped to the whole gap
  EXPECT_NEAR(Y(), 10.3f, 1e-5f);
}

// The climber moves sideways and in depth as well, and 120 frames are enough for the remaining
// height gap to shrink to almost nothing.
TEST_F(CameraFollowerTest, OnlyTheHeightFollows) {
  CreateSettled();
  climber->transform().setPosition({3, 10, 2});
  Frames(120);
  const Vec3 p = cameraObj->transform().position();
  EXPECT_FLOAT_EQ(p.x, 1.5f);
  EXPECT_FLOAT_EQ(p.z, -10);
  EXPECT_NEAR(p.y, 10.3f, 1e-4f);
  EXPECT_NEAR(cameraObj->transform().eulerAngles().x, 10, 1e-3f) << "the rotation stays as the scene set it";
}

// The offset eases from 0.6 to 0.3. The further 125 frames make 245 in all, five more than the 240
// that 4 s take.
TEST_F(CameraFollowerTest, StartsHigherAndSettlesOverFourSeconds) {
  follower->Create(&climber->transform(), &hips->transform());
  EXPECT_FLOAT_EQ(CameraFollowerTestAccess::offSet(*follower), 0.6f);
  Frames(120);  // 2 s: halfway along the ease
  const float mid = CameraFollowerTestAccess::offSet(*follower);
  EXPECT_NEAR(mid, 0.6f - 0.3f * EaseValue(kDefaultEase, 0.5f), 1e-3f);
  Frames(125);
  EXPECT_FLOAT_EQ(CameraFollowerTestAccess::offSet(*follower), 0.3f);
  EXPECT_NEAR(Y(), 10.3f, 1e-3f);
}

// Death changes the target at once but eases the speed from 9 to 20, so halfway it is 9 + 11 times
// the eased half. The second move of the hips shows that their position is read as they fall, not
// copied at death.
TEST_F(CameraFollowerTest, FollowsTheRagdollHipsAfterDeathFasterAndFaster) {
  CreateSettled();
  Frames(60);
  follower->PlayerDead();
  Frames(45);  // 0.75 s of the 1.5 s speed-up
  EXPECT_NEAR(follower->FollowSpeed, 9 + 11 * EaseValue(kDefaultEase, 0.5f), 1e-3f);
  Frames(60);
  EXPECT_FLOAT_EQ(follower->FollowSpeed, 20);
  Frames(60);
  EXPECT_NEAR(Y(), 4.3f, 1e-3f);
  hips->transform().setPosition({0, -2, 0});
  Frames(120);
  EXPECT_NEAR(Y(), -1.7f, 1e-3f);
}

// The goal is the head's height plus the usual 0.3 and another 0.75.
TEST_F(CameraFollowerTest, FollowsTheHeadHigherDuringTheClimbOut) {
  CreateSettled();
  follower->Finisher(&head->transform());
  Frames(180);
  EXPECT_NEAR(Y(), 12 + 0.3f + 0.75f, 1e-3f);
  EXPECT_FLOAT_EQ(follower->FollowSpeed, 9) << "the rate is not changed";
}

// After 30 frames the camera is still about 0.08 short of its goal, so a follower that carried on
// would visibly move. The height is read after the frame in which the climber disappears.
TEST_F(CameraFollowerTest, StopsWhenTheClimberIsGone) {
  CreateSettled();
  Frames(30);
  Scene::Destroy(*climber);
  Frames(1);  // destruction happens at the end of the frame
  const float y = Y();
  Frames(30);
  EXPECT_FLOAT_EQ(Y(), y);
}

}  // namespace
}  // namespace th::test
