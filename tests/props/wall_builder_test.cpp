// The wall of a level laid out from its height and seed.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/MeshRenderer.h"
#include "platform/Random.h"
#include "platform/Scene.h"
#include "props/PropsFixture.h"
#include "props/WallBuilder.h"

namespace th::test {
namespace {

using TavloGames::WallBuilder;

// Values are local to the stones object, which Build places at the origin of the backdrop, so they
// can be compared directly with the wall's height and width.
struct StoneLayout {
  Vec3 position, scale;
  Color color;
};

class WallBuilderTest : public PropsFixture {
 protected:
  // A backdrop of its own: wall, stones, coping, end point and top trigger
  // below the builder, as the shipped prefab has them.
  WallBuilder& Build(float height, int seed, float width = 6) {
    // The batch holds back the builder's start until EndCreationBatch. The component is added
    // before its height, seed and references are set, so without the batch it would lay the wall
    // from unset fields.
    world.BeginCreationBatch();
    GameObject& root = world.CreateObject("Backdrop");
    auto child = [&](const char* name, Vec3 at) -> GameObject& {
      GameObject& o = world.CreateObject(name);
      o.transform().SetParent(&root.transform(), false);
      o.transform().setLocalPosition(at);
      return o;
    };
    // The starting heights of 4, 9 and 10 do not depend on the height asked for, so a part that
    // was not moved shows up. The x and z values let the tests check that those stay as they were.
    GameObject& wall = child("Wall", {0, 4, 0.5f});
    GameObject& stones = child("Stones", {0, 0, 0});
    GameObject& coping = child("Coping", {0, 9, 0.45f});
    coping.transform().setLocalScale({6, 0.12f, 1.1f});
    GameObject& end = child("End Point", {0.2f, 9, -0.1f});
    GameObject& top = child("Top Trigger", {0, 10, -0.05f});
    WallBuilder& b = *root.AddComponent<WallBuilder>();
    b.height = height;
    b.width = width;
    b.seed = seed;
    b.wall = ObjectRef(&wall);
    b.stones = ObjectRef(&stones);
    b.coping = ObjectRef(&coping);
    b.endPoint = ObjectRef(&end);
    b.topTrigger = ObjectRef(&top);
    world.EndCreationBatch();
    return b;
  }
  static std::vector<StoneLayout> Stones(const WallBuilder& b) {
    std::vector<StoneLayout> out;
    for (Transform* t : b.stones->transform().children()) {
      // A stone without a mesh gets a colour of all zeros instead of a null access.
      auto* mesh = t->gameObject().GetComponent<MeshRenderer>();
      out.push_back({t->localPosition(), t->localScale(), mesh ? mesh->color : Color{0, 0, 0, 0}});
    }
    return out;
  }
};

struct WallCase {
  const char* name;
  float height;
  float width;
};

class WallBuilderHeights : public WallBuilderTest, public ::testing::WithParamInterface<WallCase> {};

// Stones cover the face of the wall from the foot of the first course to the
// top, inside its width, without gaps wider than a joint between neighbours.
TEST_P(WallBuilderHeights, StonesFillTheFaceCourseByCourse) {
  const WallCase& c = GetParam();
  const WallBuilder& b = Build(c.height, 7, c.width);
  const std::vector<StoneLayout> stones = Stones(b);
  const int courses = WallBuilder::CourseCount(c.height);
  ASSERT_GT(courses, 0);
  // Together the two limits make the count the largest whole number of courses that fits under the
  // height; the small allowance is for rounding in the product.
  EXPECT_LE(courses * WallBuilder::kCourse, c.height + 1e-4f) << "no course rises over the top";
  EXPECT_GT((courses + 1) * WallBuilder::kCourse, c.height) << "no room is left for another course";

  std::vector<std::vector<StoneLayout>> rows(courses);
  for (const StoneLayout& s : stones) {
    // A stone's centre lies half a course above the foot of its row, at (r + 0.5) * kCourse, so
    // dividing and taking off 0.5 gives back r. A result that is not near a whole number means a
    // stone between two courses.
    const float row = s.position.y / WallBuilder::kCourse - 0.5f;
    const int r = int(std::lround(row));
    ASSERT_NEAR(row, float(r), 1e-3f) << "stone off its course at y " << s.position.y;
    // These two must stop the test, because r is used as an index into rows below.
    ASSERT_GE(r, 0);
    ASSERT_LT(r, courses);
    EXPECT_GE(s.position.x - s.scale.x / 2, -c.width / 2 - 1e-4f);
    EXPECT_LE(s.position.x + s.scale.x / 2, c.width / 2 + 1e-4f);
    EXPECT_LT(s.position.z, 0) << "stones stand proud of the wall face";
    EXPECT_GT(s.scale.x, 0);
    rows[r].push_back(s);
  }
  for (int r = 0; r < courses; ++r) {
    SCOPED_TRACE(testing::Message() << "course " << r);
    auto& row = rows[r];
    ASSERT_FALSE(row.empty());
    // Neighbours are compared pairwise from left to right, which needs sorted stones whatever
    // order they were created in.
    std::sort(row.begin(), row.end(), [](auto& a, auto& z) { return a.position.x < z.position.x; });
    // For a width of 6 the face runs from -3 to 3, so the first stone must begin left of -2.8 and
    // the last must end right of 2.8.
    EXPECT_LT(row.front().position.x - row.front().scale.x / 2, -c.width / 2 + 0.2f);
    EXPECT_GT(row.back().position.x + row.back().scale.x / 2, c.width / 2 - 0.2f);
    for (size_t i = 1; i < row.size(); ++i) {
      // The left edge of this stone minus the right edge of the one before; a negative value is an
      // overlap.
      const float gap = (row[i].position.x - row[i].scale.x / 2) - (row[i - 1].position.x + row[i - 1].scale.x / 2);
      EXPECT_GE(gap, -1e-4f) << "stones overlap";
      EXPECT_LT(gap, 0.2f) << "a hole in the course";
    }
  }
}

TEST_P(WallBuilderHeights, WallCopingEndPointAndTriggerFollowTheHeight) {
  const WallCase& c = GetParam();
  const WallBuilder& b = Build(c.height, 3, c.width);
  const Transform& wall = b.wall->transform();
  // Position is the centre and scale the full size, so half the scale either way gives the edges.
  // The wall has to stretch between kFoot and the height, not merely move up.
  EXPECT_NEAR(wall.localPosition().y + wall.localScale().y / 2, c.height, 1e-4f) << "wall top";
  EXPECT_NEAR(wall.localPosition().y - wall.localScale().y / 2, WallBuilder::kFoot, 1e-4f) << "wall foot";
  EXPECT_FLOAT_EQ(wall.localScale().x, c.width);
  EXPECT_FLOAT_EQ(wall.localPosition().z, 0.5f) << "depth is the prefab's";
  // The coping is 0.12 thick, so a centre 0.06 above the height rests it on the wall: 9.76 for the
  // wall of 9.7.
  EXPECT_NEAR(b.coping->transform().localPosition().y, c.height + 0.06f, 1e-4f);
  EXPECT_GT(b.coping->transform().localScale().x, c.width);
  const Vec3 end = b.endPoint->transform().localPosition();
  EXPECT_NEAR(end.y, c.height - WallBuilder::kEndPointDrop, 1e-4f);
  // Blanking y on both sides compares the other two axes with the values set in Build.
  EXPECT_EQ(Vec3(end.x, 0, end.z), Vec3(0.2f, 0, -0.1f)) << "only the height moves";
  const Transform& top = b.topTrigger->transform();
  EXPECT_NEAR(top.localPosition().y, c.height + WallBuilder::kTriggerRise, 1e-4f);
  EXPECT_GT(top.localPosition().y, end.y) << "the climber reaches the end point before the trigger";
}

const WallCase kWallCases[] = {
    {"short", 9.7f, 6},
    {"tall", 24.5f, 6},
    {"narrow", 6.3f, 3.5f},
    {"one_course", 0.5f, 6},
};

INSTANTIATE_TEST_SUITE_P(Walls, WallBuilderHeights, ::testing::ValuesIn(kWallCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WallBuilderTest, TheSeedDecidesThePattern) {
  // Compares exactly and in creation order: the same seed must repeat the same arithmetic, so no
  // tolerance is needed.
  auto same = [](const std::vector<StoneLayout>& a, const std::vector<StoneLayout>& z) {
    if (a.size() != z.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
      if (!(a[i].position == z[i].position && a[i].scale == z[i].scale && a[i].color == z[i].color)) return false;
    return true;
  };
  const auto first = Stones(Build(9.7f, 11));
  const auto again = Stones(Build(9.7f, 11));
  const auto other = Stones(Build(9.7f, 12));
  EXPECT_TRUE(same(first, again)) << "one seed, one wall";
  EXPECT_FALSE(same(first, other)) << "another seed, another pattern";
}

TEST_F(WallBuilderTest, BuildingTheWallLeavesTheGameRandomDrawsAlone) {
  // Random is shared by the whole game. The first draw after seeding with 5 is noted, then the
  // same seed is set and a wall is built; a single draw taken by the builder would shift the next
  // value.
  Random::Seed(5);
  const float expected = Random::Range(0.0f, 1.0f);
  Random::Seed(5);
  Build(12, 4);
  EXPECT_EQ(Random::Range(0.0f, 1.0f), expected);
}

TEST_F(WallBuilderTest, StonesTakeTheTintWithAShadeOfTheirOwn) {
  world.BeginCreationBatch();
  GameObject& root = world.CreateObject("Tinted");
  GameObject& stones = world.CreateObject("Stones");
  stones.transform().SetParent(&root.transform(), false);
  WallBuilder& b = *root.AddComponent<WallBuilder>();
  b.height = 3;
  b.stoneColor = {0.5f, 0.8f, 1.0f, 1};
  // Only the stones reference is given, so the builder also has to work without a wall, coping,
  // end point or trigger.
  b.stones = ObjectRef(&stones);
  world.EndCreationBatch();
  const auto tinted = Stones(b);
  ASSERT_FALSE(tinted.empty());
  bool varied = false;
  for (const StoneLayout& s : tinted) {
    // The shade lies between 0.85 and 1 times the tint, so red stays within 0.425 to 0.5 and blue
    // within 0.85 to 1. It only darkens.
    EXPECT_LE(s.color.r, 0.5f);
    EXPECT_GE(s.color.r, 0.5f * 0.85f);
    EXPECT_LE(s.color.b, 1.0f);
    EXPECT_GE(s.color.b, 0.85f);
    varied = varied || s.color.g != tinted[0].color.g;
  }
  EXPECT_TRUE(varied) << "every stone the same shade";
}

TEST_F(WallBuilderTest, AHeightThatIsNoWallIsReportedAndChangesNothing) {
  for (float bad : {0.0f, -3.0f}) {
    // Each pass must log exactly one error, so those of the pass before are dropped.
    log.Clear();
    const WallBuilder& b = Build(bad, 1);
    // The height is refused before anything is touched: no stones, the wall still at unit scale
    // and the end point still at the 9 given by Build.
    EXPECT_TRUE(Stones(b).empty());
    EXPECT_EQ(b.wall->transform().localScale(), Vec3(1, 1, 1));
    EXPECT_EQ(b.endPoint->transform().localPosition().y, 9);
    ASSERT_EQ(log.errors().size(), 1u) << testing::PrintToString(log.lines());
    EXPECT_NE(log.errors()[0].find("height"), std::string::npos) << log.errors()[0];
  }
}

}  // namespace
}  // namespace th::test
