#include <gtest/gtest.h>

#include "hazards/Enemy.h"
#include "hazards/Spider.h"
#include "platform/Rigidbody.h"
#include "platform/SphereCollider.h"
#include "throwing/ThrowingFixture.h"

namespace TavloGames::test {
namespace {

using th::Vec3;

// What a throw does to the hazard it hits, beyond the handhold's own fate.
class HazardHitTest : public ThrowingFixture {
 protected:
  // A spider on the wall: kinematic body, "Spider" collider, a place point.
  Spider& WallSpider(Vec3 at, Vec3 placeOffset) {
    th::GameObject& obj = world.CreateObject("Spider");
    obj.setTag("Spider");
    obj.transform().setPosition(at);
    obj.AddComponent<th::Rigidbody>()->setKinematic(true);
    obj.AddComponent<th::SphereCollider>()->setRadius(0.2f);
    th::GameObject& place = world.CreateObject("Place", &obj.transform());
    place.transform().setLocalPosition(placeOffset);
    auto* spider = obj.AddComponent<Spider>();
    spider->itemPlaceTransform = &place;
    return *spider;
  }
};

TEST_F(HazardHitTest, HandholdArrivingOnASpiderKnocksItOff) {
  ASSERT_NE(thrower, nullptr);
  // The place point stands far enough out that nothing touches on the way.
  Spider& spider = WallSpider({1, 3, -0.25f}, {0.2f, 0.1f, -1.25f});
  Frames(1);
  ASSERT_NE(TapAt({1, 3, -0.45f}, 0.2f), nullptr);
  EXPECT_FALSE(spider.dead);
  Frames(30);
  EXPECT_TRUE(spider.dead);
  auto* body = spider.gameObject().GetComponent<th::Rigidbody>();
  EXPECT_FALSE(body->isKinematic());
  Frames(30);
  EXPECT_LT(spider.transform().position().y, 2.5f);  // it falls off the wall
}

TEST_F(HazardHitTest, HandholdTouchingASpiderInFlightKnocksItOff) {
  ASSERT_NE(thrower, nullptr);
  Spider& spider = WallSpider({1, 3, -0.2f}, {0, 0.1f, -0.1f});
  Frames(1);
  ASSERT_NE(TapAt({1, 3, -0.4f}), nullptr);
  int frames = 0;
  while (!spider.dead && frames++ < 60) Frames(1);
  EXPECT_TRUE(spider.dead);
  EXPECT_LT(frames, 36);  // before the 0.45 s flight would have ended
  EXPECT_FALSE(spider.gameObject().GetComponent<th::Rigidbody>()->isKinematic());
}

TEST_F(HazardHitTest, HandholdThrownAtAnEnemyKillsIt) {
  ASSERT_NE(thrower, nullptr);
  for (float frameTime : {kDt, 0.7f}) {  // caught on the way; arrived
    Enemy* enemy = nullptr;
    EnemyLimb({frameTime == kDt ? -1.0f : 2.0f, 3, -0.25f}, &enemy);
    Frames(25);  // past the click interval
    ASSERT_NE(TapAt({frameTime == kDt ? -1.0f : 2.0f, 3, -0.5f}, frameTime), nullptr);
    Frames(60);
    EXPECT_TRUE(enemy->dead) << "frame time " << frameTime;
  }
}

}  // namespace
}  // namespace TavloGames::test
