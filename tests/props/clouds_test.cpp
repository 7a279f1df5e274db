/*
 * Checks how a cloud volume turns its settings into draw calls. Each test gets its own assets root
 * with one clouds material, builds a volume, runs a frame and reads back what the render queue
 * captured. A frame submits the slices one by one from top to bottom, then the whole stack again
 * in one instanced call, and the helpers rely on that order. The remaining tests give the volume a
 * missing material or too few slices and expect one logged error and no drawing.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/render/MaterialLibrary.h"
#include "engine/render/RenderQueue.h"
#include "platform/Assets.h"
#include "platform/Material.h"
#include "platform/Transform.h"
#include "props/PropsFixture.h"
#include "support/TestTempDir.h"

namespace th::test {
namespace {

constexpr const char* kCloudsTestMaterial = "test_clouds";

// An assets root of its own holding a clouds material, and the render queue
// capturing what is submitted.
class CloudsTest : public PropsFixture {
 protected:
  // The old root is saved before it is replaced, so that `TearDown` can put it back. The library
  // is cleared after the new material is written, so lookups start fresh from this root.
  void SetUp() override {
    previousRoot_ = Assets::Root();
    Assets::SetRoot(tmp.path().string());
    std::filesystem::create_directories(tmp / "materials");
    WriteWholeFile(tmp / (std::string("materials/") + kCloudsTestMaterial + ".json"), R"({"shader": "clouds"})");
    MaterialLibrary::Clear();
    RenderQueue::SetCapturing(true);
  }
  // Capturing, the material library and the assets root are shared by the whole program, so each
  // is put back here. Otherwise later tests would find this test's material or its temporary
  // folder.
  void TearDown() override {
    RenderQueue::SetCapturing(false);
    MaterialLibrary::Clear();
    Assets::SetRoot(previousRoot_);
  }

  // Everything is set within the creation batch, before the creation hook runs. The object's name,
  // "Clouds", is the one quoted in the expected error messages.
  CloudsVolume& MakeClouds(Vec3 at, Quat rotation = math::Identity(), Vec3 scale = {1, 1, 1}) {
    return MakeProp<CloudsVolume>("Clouds", [&](CloudsVolume& c) {
      c.transform().setPosition(at);
      c.transform().setRotation(rotation);
      c.transform().setLocalScale(scale);
      c.quadMesh = "quad";
      c.cloudsMaterial = kCloudsTestMaterial;
    });
  }
  // One frame; what it submitted.
  std::vector<RenderQueue::Submission> Frame() {
    // Empties the queue first, so the result holds this frame alone. It is returned by value and
    // outlives the clearing done by the next call.
    RenderQueue::Clear();
    world.Frame(1.0f / 60);
    return RenderQueue::Submissions();
  }
  // glm stores matrices by column, and column 3 holds the translation.
  static Vec3 Centre(const Mat4& m) { return Vec3(m[3]); }
  // Slice centres from the single draws, checking the instanced call repeats them.
  static std::vector<Vec3> SliceCentres(const std::vector<RenderQueue::Submission>& subs) {
    std::vector<Vec3> out;
    if (subs.empty()) return out;
    // Stops one short of the end, because the last submission is the instanced call. The checks
    // here are EXPECTs since an ASSERT cannot be used in a function that returns a value.
    for (size_t i = 0; i + 1 < subs.size(); ++i) {
      EXPECT_FALSE(subs[i].instanced);
      EXPECT_EQ(subs[i].matrices.size(), 1u);
      EXPECT_EQ(subs[i].layer, 0);
      out.push_back(Centre(subs[i].matrices.front()));
    }
    const RenderQueue::Submission& all = subs.back();
    EXPECT_TRUE(all.instanced) << "the last call draws the whole stack at once";
    EXPECT_EQ(all.matrices.size(), out.size());
    // Bounded by both sizes, so a wrong count is reported by the check above rather than by
    // reading past the end.
    for (size_t i = 0; i < out.size() && i < all.matrices.size(); ++i)
      EXPECT_EQ(all.matrices[i], subs[i].matrices.front()) << "slice " << i;
    return out;
  }

  TestTempDir tmp;

 private:
  std::string previousRoot_;
};

TEST_F(CloudsTest, TheDefaultStackSpansFromAboveToBelowItsObject) {
  CloudsVolume& clouds = MakeClouds({3, 10, 7});
  EXPECT_EQ(clouds.volumeSamples, 50);
  EXPECT_FLOAT_EQ(clouds.volumeSize, 500);
  const auto subs = Frame();
  ASSERT_EQ(subs.size(), 51u) << "each slice alone, then all of them instanced";
  const std::vector<Vec3> centres = SliceCentres(subs);
  ASSERT_EQ(centres.size(), 50u);
  // The spacing is size / samples / 2, here 500 / 50 / 2 = 5. The top slice lies 25 spacings, or
  // 125, above the object at y 10, and the 50th lies 49 spacings lower: 135 - 245 = -110.
  EXPECT_FLOAT_EQ(CloudsVolumeTestAccess::volumeOffset(clouds), 5);
  EXPECT_NEAR(centres.front().y, 135, 1e-3f) << "top slice 125 above";
  EXPECT_NEAR(centres.back().y, -110, 1e-3f) << "lowest slice 120 below";
  for (size_t i = 0; i < centres.size(); ++i) {
    EXPECT_NEAR(centres[i].y, 135 - 5.0f * static_cast<float>(i), 1e-3f) << "slice " << i;
    EXPECT_FLOAT_EQ(centres[i].x, 3);
    EXPECT_FLOAT_EQ(centres[i].z, 7);
  }
  for (const auto& s : subs) {
    EXPECT_EQ(s.mesh, PrimitiveMesh::Quad);
    EXPECT_EQ(s.material.shader, ShaderKind::Clouds);
    // The shader's position is the object's height alone. The three coordinates 3, 10 and 7
    // differ, so a mixed-up axis would show.
    EXPECT_FLOAT_EQ(s.material.GetFloat("_cloudsPosition"), 10);
    EXPECT_FLOAT_EQ(s.material.GetFloat("_cloudsHeight"), 500);
  }
  EXPECT_EQ(CloudsVolumeTestAccess::matrices(clouds).size(), 50u);
  EXPECT_EQ(CloudsVolumeTestAccess::matrix(clouds), subs[49].matrices.front()) << "the last slice placed";
}

TEST_F(CloudsTest, RotationAndScaleTurnEachSliceButTheStackStaysUpright) {
  const Quat tilt = math::AngleAxis(30, math::kForward) * math::AngleAxis(40, math::kRight);
  const Vec3 scale{40, 60, 1};
  MakeClouds({0, 0, 0}, tilt, scale);
  const auto subs = Frame();
  const std::vector<Vec3> centres = SliceCentres(subs);
  ASSERT_EQ(centres.size(), 50u);
  // If the slices were spaced along the object's own tilted axes, their centres would drift away
  // from x 0 and z 0. Staying there shows that the stack follows the world's up.
  for (size_t i = 0; i < centres.size(); ++i) {
    EXPECT_NEAR(centres[i].x, 0, 1e-3f);
    EXPECT_NEAR(centres[i].z, 0, 1e-3f);
  }
  // A slice's own axes: turned by the object's rotation, as long as its scale.
  const Mat4& m = subs.front().matrices.front();
  // A w of 0 leaves out the translation, so only the slice's rotation and scale are measured.
  const Vec3 across = Vec3(m * Vec4(1, 0, 0, 0));
  const Vec3 upSlice = Vec3(m * Vec4(0, 1, 0, 0));
  const Vec3 wantAcross = tilt * Vec3(40, 0, 0);
  const Vec3 wantUp = tilt * Vec3(0, 60, 0);
  EXPECT_NEAR(glm::length(across - wantAcross), 0, 1e-3f);
  EXPECT_NEAR(glm::length(upSlice - wantUp), 0, 1e-3f);
}

TEST_F(CloudsTest, MovingTheObjectMovesEverySliceAndTheShaderPositionInTheNextFrame) {
  CloudsVolume& clouds = MakeClouds({0, 10, 0});
  const std::vector<Vec3> before = SliceCentres(Frame());
  clouds.transform().setPosition({2, 30, -1});
  const auto subs = Frame();
  const std::vector<Vec3> after = SliceCentres(subs);
  ASSERT_EQ(after.size(), before.size());
  // The object goes from (0, 10, 0) to (2, 30, -1), so each slice must shift by (2, 20, -1).
  for (size_t i = 0; i < after.size(); ++i)
    EXPECT_NEAR(glm::length(after[i] - before[i] - Vec3(2, 20, -1)), 0, 1e-3f) << "slice " << i;
  EXPECT_FLOAT_EQ(subs.front().material.GetFloat("_cloudsPosition"), 30);
  EXPECT_FLOAT_EQ(Material::Find(kCloudsTestMaterial).GetFloat("_cloudsPosition"), 30)
      << "set on the shared material itself";
}

TEST_F(CloudsTest, ResizingTheVolumeChangesSpacingSpanAndHeight) {
  struct Case {
    int samples;
    float size;
    float spacing;  // size / samples / 2
    float top;      // above the object
  };
  // The top is spacing * samples / 2: 50 slices of size 200 give 2 * 25 = 50. A single slice of
  // size 80 has spacing 40 and lies 20 above the object, not level with it.
  for (Case c : {Case{50, 200, 2, 50}, Case{10, 100, 5, 25}, Case{1, 80, 40, 20}, Case{4, 8, 1, 2}}) {
    SCOPED_TRACE(testing::Message() << c.samples << " slices, size " << c.size);
    CloudsVolume& clouds = MakeClouds({0, 5, 0});
    // Runs one frame at the default size first, so the new values reach a volume that has already
    // drawn.
    Frame();
    clouds.volumeSamples = c.samples;
    clouds.volumeSize = c.size;
    const auto subs = Frame();
    const std::vector<Vec3> centres = SliceCentres(subs);
    ASSERT_EQ(centres.size(), static_cast<size_t>(c.samples));
    EXPECT_NEAR(centres.front().y, 5 + c.top, 1e-4f);
    if (c.samples > 1) {
      EXPECT_NEAR(centres[0].y - centres[1].y, c.spacing, 1e-4f);
    }
    EXPECT_FLOAT_EQ(subs.back().material.GetFloat("_cloudsHeight"), c.size);
    // A volume left alive would add its slices to the next case's frame and upset the count.
    world.Destroy(clouds.gameObject());
  }
}

TEST_F(CloudsTest, AMissingMaterialIsReportedOnceAndNothingIsDrawn) {
  CloudsVolume& clouds = MakeClouds({0, 0, 0});
  clouds.cloudsMaterial = "no_such_clouds";
  // Two frames are run so that an error repeated every frame would show up as a second entry in
  // the log.
  EXPECT_TRUE(Frame().empty());
  EXPECT_TRUE(Frame().empty());
  EXPECT_EQ(log.errors(), std::vector<std::string>{
                              "CloudsVolume 'Clouds': no material named \"no_such_clouds\"; the clouds are not drawn"});
  EXPECT_FALSE(Material::Default().HasFloat("_cloudsPosition")) << "the default material is left alone";
}

TEST_F(CloudsTest, ASliceCountBelowOneIsReportedOnceAndNothingIsDrawn) {
  for (int samples : {0, -3}) {
    SCOPED_TRACE(samples);
    // Errors pile up in the log, and the check below compares the whole list, so the first count's
    // message has to go before the second is tried.
    log.Clear();
    CloudsVolume& clouds = MakeClouds({0, 0, 0});
    clouds.volumeSamples = samples;
    EXPECT_TRUE(Frame().empty());
    EXPECT_TRUE(Frame().empty());
    EXPECT_EQ(log.errors(), std::vector<std::string>{"CloudsVolume 'Clouds': volumeSamples is " +
                                                     std::to_string(samples) + "; it needs at least 1 slice"});
    world.Destroy(clouds.gameObject());
    Frame();
  }
}

}  // namespace
}  // namespace th::test
