/*
 * Checks where an off-screen indicator puts its marker and description for an object seen from a
 * fixed camera. The fixture builds one camera and one marked object; At moves the object and asks
 * for its placement at once, without running a frame. Tables cover the edge directions and the
 * horizontal offset, and the other tests change the indicator's fields between calls to see how
 * the placement follows. Expected positions are screen pixels with y growing upward.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/World.h"
#include "platform/Camera.h"
#include "platform/GameObject.h"
#include "platform/OffscreenIndicator.h"
#include "platform/Transform.h"

namespace th {
namespace {

// A camera at (0, 0, -10) looking into the wall (+Z), on the reference
// portrait screen unless a test changes it.
class OffscreenIndicatorTest : public ::testing::Test {
 protected:
  OffscreenIndicatorTest() {
    world.SetScreenSize(1080, 1920);
    GameObject& cam = world.CreateObject("Main Camera");
    // Placement() without an argument depends on a main camera being found, which this tag
    // provides for.
    cam.setTag("MainCamera");
    cam.transform().setPosition({0, 0, -10});
    camera = cam.AddComponent<Camera>();
    marked = &world.CreateObject("Marked");
    indicator = marked->AddComponent<OffscreenIndicator>();
  }
  // The object stays where it was put, so a later direct Placement() call sees the last position
  // given here.
  OffscreenPlacement At(Vec3 p) {
    marked->transform().setPosition(p);
    return indicator->Placement(*camera);
  }
  static constexpr float kMargin = OffscreenIndicator::kEdgeMargin;

  World world;
  Camera* camera = nullptr;
  GameObject* marked = nullptr;
  OffscreenIndicator* indicator = nullptr;
};

struct EdgeCase {
  // Becomes part of the test's name, so it must be unique in its table and hold only letters,
  // digits and underscores.
  const char* what;
  Vec3 position;
  Vec2 marker;     // expected centre on the reference screen
  Vec2 direction;  // expected, unit
};

// Adds a parameter to the fixture above, so each table row runs with a freshly built world.
class OffscreenEdge : public OffscreenIndicatorTest, public ::testing::WithParamInterface<EdgeCase> {};

TEST_P(OffscreenEdge, SitsOnTheEdgeTowardTheObject) {
  const EdgeCase& c = GetParam();
  const OffscreenPlacement at = At(c.position);
  EXPECT_TRUE(at.shown);
  EXPECT_TRUE(at.offScreen);
  EXPECT_NEAR(at.position.x, c.marker.x, 0.5f);
  EXPECT_NEAR(at.position.y, c.marker.y, 0.5f);
  EXPECT_NEAR(glm::length(at.direction - c.direction), 0, 1e-3f);
}

// The margin is 70 reference pixels: the marker's centre stays 70 inside the edge.
const EdgeCase kEdgeCases[] = {
    {"straight_above", {0, 40, 0}, {540, 1850}, {0, 1}},
    {"straight_right", {30, 0, 0}, {1010, 960}, {1, 0}},
    {"below_left", {-30, -30, 0}, {70, 490}, {-0.70711f, -0.70711f}},
    // Behind the camera, to the right: the marker is not mirrored to the left.
    {"behind_to_the_right", {2, 0, -20}, {1010, 960}, {1, 0}},
};
INSTANTIATE_TEST_SUITE_P(Cases, OffscreenEdge, ::testing::ValuesIn(kEdgeCases),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(OffscreenIndicatorTest, InViewOnlyADescriptionShows) {
  OffscreenPlacement at = At({1, 2, 0});
  EXPECT_FALSE(at.shown);
  EXPECT_FALSE(at.offScreen);

  indicator->descriptionText = "Watch out";
  at = At({1, 2, 0});
  // The expected point comes from the camera's own projection, so the test does not depend on its
  // field of view.
  const Vec3 screen = camera->WorldToScreenPoint({1, 2, 0});
  EXPECT_TRUE(at.shown);
  EXPECT_FALSE(at.offScreen);
  EXPECT_TRUE(at.showText);
  EXPECT_NEAR(glm::length(at.position - Vec2(screen.x, screen.y)), 0, 1e-3f);
  EXPECT_GT(at.textPosition.y, at.position.y) << "the description sits above the object";
}

TEST_F(OffscreenIndicatorTest, RangeAndActivationDecideWhetherItShows) {
  // 45 lies between the two distances: the camera stands 10 back, giving sqrt(900 + 100) = 31.6
  // and sqrt(2500 + 100) = 51.0.
  indicator->displayRange = 45;
  EXPECT_TRUE(At({0, 30, 0}).shown) << "about 31.6 from the camera";
  EXPECT_FALSE(At({0, 50, 0}).shown) << "about 51 from the camera";
  // With the range this wide, each later result depends on the switch just flipped; each is
  // restored before the next is tried.
  indicator->displayRange = 500;
  indicator->setEnabled(false);
  EXPECT_FALSE(At({0, 30, 0}).shown);
  indicator->setEnabled(true);
  marked->SetActive(false);
  EXPECT_FALSE(At({0, 30, 0}).shown);
  marked->SetActive(true);
  EXPECT_TRUE(indicator->Placement().shown) << "through the main camera";
  camera->gameObject().SetActive(false);
  EXPECT_FALSE(indicator->Placement().shown) << "no camera, nothing to show";
}

struct OffsetCase {
  const char* what;
  int width, height;
  float markerOffset;
  float markerX;  // expected, screen pixels
};

class OffscreenOffset : public OffscreenIndicatorTest, public ::testing::WithParamInterface<OffsetCase> {};

TEST_P(OffscreenOffset, ShiftsTheMarkerInReferencePixels) {
  const OffsetCase& c = GetParam();
  world.SetScreenSize(c.width, c.height);
  indicator->markerOffsetX = c.markerOffset;
  const OffscreenPlacement at = At({0, 40, 0});
  // In view, the position would be the object's own point and the offset check below would mean
  // nothing.
  ASSERT_TRUE(at.offScreen);
  EXPECT_NEAR(at.position.x, c.markerX, 0.5f);
}

// The offset is added to the edge point and then limited by the margin: 540 + 2000 = 2540 becomes
// 1080 - 70 = 1010.
const OffsetCase kOffsetCases[] = {
    {"none", 1080, 1920, 0, 540},
    {"right", 1080, 1920, 300, 840},
    {"left", 1080, 1920, -300, 240},
    {"half_size_screen", 540, 960, 300, 420},  // 270 + 300 x 0.5
    {"kept_on_screen", 1080, 1920, 2000, 1010},
};
INSTANTIATE_TEST_SUITE_P(Cases, OffscreenOffset, ::testing::ValuesIn(kOffsetCases),
                         [](const auto& info) { return std::string(info.param.what); });

// The top inset moves only markers of objects above the view, and scales
// with the screen like every other reference length.
TEST_F(OffscreenIndicatorTest, TopInsetKeepsMarkersAboveTheViewBelowATopBar) {
  // The inset replaces the top margin rather than adding to it: the marker lands at 1690, not
  // 1620.
  indicator->topInset = 230;
  const OffscreenPlacement above = At({0, 40, 0});
  ASSERT_TRUE(above.offScreen);
  EXPECT_NEAR(above.position.y, 1920 - 230, 0.5f);
  const OffscreenPlacement below = At({0, -40, 0});
  ASSERT_TRUE(below.offScreen);
  EXPECT_NEAR(below.position.y, kMargin, 0.5f) << "the bottom edge keeps its margin";
  const OffscreenPlacement side = At({40, 0, 0});
  EXPECT_NEAR(side.position.x, 1080 - kMargin, 0.5f) << "the sides keep theirs";
  // At half size the inset is 230 x 0.5 = 115 pixels.
  world.SetScreenSize(540, 960);
  EXPECT_NEAR(At({0, 40, 0}).position.y, 960 - 115, 0.5f);
}

TEST_F(OffscreenIndicatorTest, DescriptionBesideTheMarkerUnlessHidden) {
  indicator->descriptionText = "Log";
  indicator->textOffsetX = -100;
  // Set to show that the text ignores the marker's offset: its x is 440, not 640.
  indicator->markerOffsetX = 200;
  OffscreenPlacement at = At({0, 40, 0});
  EXPECT_TRUE(at.showText);
  // From the edge point, shifted by its own offset and in toward the centre.
  EXPECT_NEAR(at.textPosition.x, 540 - 100, 0.5f);
  EXPECT_NEAR(at.textPosition.y, 1850 - OffscreenIndicator::kTextInset, 0.5f);

  indicator->hideDescriptionOffScreen = true;
  at = At({0, 40, 0});
  EXPECT_TRUE(at.shown);
  EXPECT_FALSE(at.showText);
  indicator->descriptionText.clear();
  indicator->hideDescriptionOffScreen = false;
  EXPECT_FALSE(At({0, 40, 0}).showText) << "nothing to say";
}

}  // namespace
}  // namespace th
