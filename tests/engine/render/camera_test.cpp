/*
 * Checks that the camera's conversions agree with each other and with plain trigonometry: screen
 * point to ray, world point to screen, screen point back to world, and the view and projection
 * matrices. The parameterized tests repeat this for poses that differ in rotation, field of view
 * and screen shape, each in a World built by the fixture; the plain tests after them use values
 * worked out by hand. Screen points are in pixels counted from the bottom left corner, with z as
 * the depth in front of the camera.
 */
#include "platform/Camera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "platform/GameObject.h"
#include "platform/Transform.h"

namespace th {
namespace {

// Half the height seen at depth 1 when the vertical field of view is 60 degrees.
constexpr float kCamTan30 = 0.57735027f;

// fov is the full vertical angle in degrees; the horizontal one follows from width and height,
// which are in pixels.
struct CameraPose {
  std::string name;
  Vec3 position;
  Vec3 euler;
  float fov;
  int width, height;
};
// GoogleTest finds this overload through the namespace of CameraPose, so it has to stay beside the
// type. Failure messages then show the name instead of raw bytes.
void PrintTo(const CameraPose& p, std::ostream* os) {
  *os << p.name;
}

class CameraPoseTest : public ::testing::TestWithParam<CameraPose> {
 protected:
  void SetUp() override {
    const CameraPose& p = GetParam();
    world.SetScreenSize(p.width, p.height);
    GameObject& obj = world.CreateObject("Main Camera");
    obj.transform().setPosition(p.position);
    obj.transform().setEulerAngles(p.euler);
    camera = obj.AddComponent<Camera>();
    camera->fieldOfView = p.fov;
  }
  // The middle of the screen in pixels, (540, 960) for a 1080 by 1920 pose.
  Vec2 Centre() const { return Vec2(GetParam().width, GetParam().height) * 0.5f; }
  World world;
  Camera* camera = nullptr;
};

TEST_P(CameraPoseTest, RayThroughTheCentreHitsThePointLookedAt) {
  const Transform& t = camera->transform();
  // The distance is arbitrary, but the same 37 has to come back as screen.z below.
  const Vec3 target = t.position() + t.forward() * 37.0f;
  const Ray ray = camera->ScreenPointToRay(Centre());
  EXPECT_NEAR(glm::length(ray.direction), 1.0f, 1e-5f);
  // The origin lies on the near plane, on the line of sight.
  EXPECT_NEAR(glm::distance(ray.origin, t.position() + t.forward() * camera->nearClipPlane), 0.0f, 1e-4f);
  // The ray starts on the near plane and not at the camera, so the distance to the target has to
  // be measured from the ray's own origin: here 37 less nearClipPlane.
  const float along = glm::dot(target - ray.origin, ray.direction);
  EXPECT_NEAR(glm::distance(ray.GetPoint(along), target), 0.0f, 1e-3f);
  const Vec3 screen = camera->WorldToScreenPoint(target);
  EXPECT_NEAR(screen.x, Centre().x, 1e-2f);
  EXPECT_NEAR(screen.y, Centre().y, 1e-2f);
  // Depth counts from the camera's position, not from the near plane, hence the full 37.
  EXPECT_NEAR(screen.z, 37.0f, 1e-3f);
}

// The screen's right edge is the camera's right, its top edge the camera's up.
TEST_P(CameraPoseTest, EdgesOfTheScreenOpenAtTheFieldOfView) {
  const CameraPose& p = GetParam();
  const Transform& t = camera->transform();
  // Half the extent of the view at depth 1. For a fov of 60 on 1080 by 1920 this is tan 30 = 0.577
  // up and 0.577 * 1080 / 1920 = 0.325 sideways.
  const float halfHeight = std::tan(glm::radians(p.fov) * 0.5f);
  const float halfWidth = halfHeight * static_cast<float>(p.width) / static_cast<float>(p.height);
  struct Edge {
    Vec2 screen;
    Vec3 expectedAtDepth1;
  };
  const Vec3 f = t.forward(), r = t.right(), u = t.up();
  const std::vector<Edge> edges = {
      {{float(p.width), float(p.height) / 2}, f + r * halfWidth},
      {{0, float(p.height) / 2}, f - r * halfWidth},
      {{float(p.width) / 2, float(p.height)}, f + u * halfHeight},
      {{0, 0}, f - r * halfWidth - u * halfHeight},
  };
  for (const Edge& e : edges) {
    const Ray ray = camera->ScreenPointToRay(e.screen);
    // The expected points lie on a plane one unit ahead, so their vectors are longer than 1 and
    // must be normalized before they can match a unit direction.
    const Vec3 expected = glm::normalize(e.expectedAtDepth1);
    EXPECT_NEAR(glm::distance(ray.direction, expected), 0.0f, 1e-4f) << e.screen.x << "," << e.screen.y;
  }
}

TEST_P(CameraPoseTest, WorldToScreenPointInvertsTheRay) {
  const CameraPose& p = GetParam();
  for (Vec2 s : {Vec2(0, 0), Vec2(p.width * 0.25f, p.height * 0.8f), Vec2(p.width - 1.0f, 13.0f), Centre()}) {
    for (float distance : {1.0f, 12.5f, 90.0f}) {
      const Ray ray = camera->ScreenPointToRay(s);
      const Vec3 back = camera->WorldToScreenPoint(ray.GetPoint(distance));
      EXPECT_NEAR(back.x, s.x, 2e-2f) << distance;
      EXPECT_NEAR(back.y, s.y, 2e-2f) << distance;
      // The ray starts on the near plane and runs forward, so a positive distance along it always
      // ends up deeper than that plane.
      EXPECT_GT(back.z, camera->nearClipPlane);
      const Vec3 again = camera->ScreenToWorldPoint(back);
      // A small error in pixels spreads with distance, so the tolerance grows too: 0.004 at
      // distance 1 and 0.182 at 90.
      EXPECT_NEAR(glm::distance(again, ray.GetPoint(distance)), 0.0f, 2e-3f * (1 + distance));
    }
  }
}

// The renderer draws with the matrices and the thrower aims with the ray:
// both must put a point on the same pixel.
TEST_P(CameraPoseTest, MatricesProjectWhereWorldToScreenPointDoes) {
  const CameraPose& p = GetParam();
  // glm multiplies column vectors from the right, so the view matrix applies first and the
  // projection second; swapping them gives a different transform.
  const Mat4 viewProj = camera->ProjectionMatrix() * camera->ViewMatrix();
  const Transform& t = camera->transform();
  // Offsets are in the camera's own axes, so a positive z is in front of it whatever the pose.
  for (Vec3 offset : {Vec3(0, 0, 10), Vec3(2, -3, 15), Vec3(-4, 6, 40)}) {
    const Vec3 world = t.TransformPoint(offset);
    const Vec4 clip = viewProj * Vec4(world, 1);
    const Vec2 ndc = Vec2(clip) / clip.w;
    // After the division by w the visible range is -1 to 1; this moves it to 0 to 1 and scales it
    // to pixels, so 0 on a 1080 wide screen becomes 540. Y is not flipped, because both sides
    // count it upward.
    const Vec2 px = (ndc + 1.0f) * 0.5f * Vec2(p.width, p.height);
    const Vec3 screen = camera->WorldToScreenPoint(world);
    EXPECT_NEAR(px.x, screen.x, 0.05f);
    EXPECT_NEAR(px.y, screen.y, 0.05f);
    // A positive w means the point is in front of the camera, and a depth between -1 and 1 puts it
    // between the near and far planes in OpenGL's convention.
    EXPECT_GT(clip.w, 0);
    const float depth = clip.z / clip.w;
    EXPECT_GT(depth, -1);
    EXPECT_LT(depth, 1);
  }
}

// The returned name becomes part of the test's name, so it must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Poses, CameraPoseTest,
                         ::testing::Values(CameraPose{"FacingTheWall", {0, 1, -10}, {0, 0, 0}, 60, 1080, 1920},
                                           CameraPose{"TurnedAndTilted", {3, 7, -12}, {20, 35, 0}, 50, 540, 960},
                                           CameraPose{"Rolled", {-2, 0, 4}, {10, -120, 30}, 75, 1920, 1080}),
                         [](const auto& info) { return info.param.name; });

TEST(CameraTest, LooksAlongPlusZWithXToTheRight) {
  World world;
  world.SetScreenSize(1080, 1920);
  GameObject& obj = world.CreateObject("cam");
  obj.transform().setPosition({0, 0, -10});
  Camera& cam = *obj.AddComponent<Camera>();
  cam.fieldOfView = 60;
  // Top centre of the screen, 10 units in front: y = 10 tan 30.
  const Ray top = cam.ScreenPointToRay({540, 1920});
  // Dividing by direction.z turns depth into distance along the ray. The origin is already 0.3
  // ahead of the camera, on the default near plane, so 9.7 of the 10 units remain to z = 0.
  // Changing that default breaks this line.
  const Vec3 atWall = top.GetPoint(10 / top.direction.z - 0.3f / top.direction.z);
  EXPECT_NEAR(atWall.z, 0, 1e-3f);
  EXPECT_NEAR(atWall.y, 10 * kCamTan30, 1e-3f);
  EXPECT_NEAR(atWall.x, 0, 1e-4f);
  // A point on the wall to the right (+X) shows right of centre.
  EXPECT_GT(cam.WorldToScreenPoint({2, 0, 0}).x, 540);
  EXPECT_GT(cam.WorldToScreenPoint({0, 2, 0}).y, 960);
  EXPECT_LT(cam.WorldToScreenPoint({0, 0, -20}).z, 0);  // behind
}

TEST(CameraTest, AspectFollowsTheScreen) {
  World world;
  world.SetScreenSize(540, 960);
  Camera& cam = *world.CreateObject("cam").AddComponent<Camera>();
  EXPECT_FLOAT_EQ(cam.aspect(), 0.5625f);
  const Vec3 before = cam.WorldToScreenPoint({1, 0, 10});
  world.SetScreenSize(1080, 1920);
  const Vec3 after = cam.WorldToScreenPoint({1, 0, 10});
  // Both sizes have the aspect 0.5625, so the view stays the same and only the pixel count
  // doubles.
  EXPECT_NEAR(after.x, before.x * 2, 1e-3f);
}

TEST(CameraTest, MainPrefersTheTaggedActiveCamera) {
  World world;
  EXPECT_EQ(Camera::Main(), nullptr);
  GameObject& plain = world.CreateObject("plain");
  Camera* plainCam = plain.AddComponent<Camera>();
  EXPECT_EQ(Camera::Main(), plainCam);

  GameObject& tagged = world.CreateObject("tagged");
  tagged.setTag("MainCamera");
  Camera* taggedCam = tagged.AddComponent<Camera>();
  EXPECT_EQ(Camera::Main(), taggedCam);

  tagged.SetActive(false);
  EXPECT_EQ(Camera::Main(), plainCam);
  // Active again, so that the disabled component alone is the reason the tagged camera is passed
  // over next.
  tagged.SetActive(true);
  taggedCam->setEnabled(false);
  EXPECT_EQ(Camera::Main(), plainCam);
  plainCam->setEnabled(false);
  EXPECT_EQ(Camera::Main(), nullptr);
}

}  // namespace
}  // namespace th
