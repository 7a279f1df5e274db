/*
 * Checks what Graphics::DrawMesh and Graphics::DrawMeshInstanced leave in RenderQueue: one
 * submission per accepted call, with the mesh, the placements and the material's values at that
 * moment. The queue and its capturing switch are shared by all tests, so the fixture turns
 * capturing on before each one and off after it, and the tests count submissions from zero.
 */
#include "platform/Graphics.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>
#include <vector>

#include "engine/render/RenderQueue.h"
#include "engine/services/LogCapture.h"
#include "platform/Material.h"

namespace th {
namespace {

class GraphicsTest : public ::testing::Test {
 protected:
  void SetUp() override { RenderQueue::SetCapturing(true); }
  void TearDown() override { RenderQueue::SetCapturing(false); }
};

TEST_F(GraphicsTest, NothingIsKeptWithoutARenderer) {
  RenderQueue::SetCapturing(false);
  Material m("clouds");
  Graphics::DrawMesh("quad", Mat4(1), m);
  Graphics::DrawMeshInstanced("quad", {Mat4(1), Mat4(1)}, m);
  EXPECT_TRUE(RenderQueue::Submissions().empty());
}

TEST_F(GraphicsTest, ASubmissionKeepsTheMaterialAsItWasWhenDrawn) {
  Material clouds("clouds");
  clouds.shader = ShaderKind::Clouds;
  clouds.SetFloat("_cloudsPosition", 4);
  const Mat4 at = glm::translate(Mat4(1), Vec3(0, 4, 0));
  Graphics::DrawMesh("quad", at, clouds);
  clouds.SetFloat("_cloudsPosition", 9);  // later in the frame
  Graphics::DrawMesh("quad", at, clouds, 3);

  const auto& subs = RenderQueue::Submissions();
  ASSERT_EQ(subs.size(), 2u);
  EXPECT_EQ(subs[0].mesh, PrimitiveMesh::Quad);
  EXPECT_FALSE(subs[0].instanced);
  EXPECT_EQ(subs[0].matrices, std::vector<Mat4>{at});
  // The material reads 9 by now, yet the first submission still says 4, so each submission must
  // hold its own copy and not a reference.
  EXPECT_FLOAT_EQ(subs[0].material.GetFloat("_cloudsPosition"), 4);
  EXPECT_FLOAT_EQ(subs[1].material.GetFloat("_cloudsPosition"), 9);
  EXPECT_EQ(subs[1].layer, 3);
  EXPECT_EQ(subs[0].material.shader, ShaderKind::Clouds);

  RenderQueue::Clear();
  EXPECT_TRUE(RenderQueue::Submissions().empty());
}

TEST_F(GraphicsTest, InstancedCallsTakeOverridesAndAreCapped) {
  Material m("slice");
  m.SetFloat("_cloudsHeight", 500);
  // Has no override, so it shows that overrides are laid over the material's values instead of
  // replacing the whole set.
  m.SetFloat("_keep", 1);
  MaterialProperties overrides;
  overrides.SetFloat("_cloudsHeight", 250);
  overrides.SetColor(Color{1, 0, 0, 0.5f});
  std::vector<Mat4> placements(50, Mat4(1));
  // Column 3 of a glm matrix is the translation, so placement i sits i units up. With distinct
  // matrices the comparison below also notices a lost or reordered one.
  for (size_t i = 0; i < placements.size(); ++i) placements[i][3].y = static_cast<float>(i);
  Graphics::DrawMeshInstanced("quad", placements, m, &overrides);

  ASSERT_EQ(RenderQueue::Submissions().size(), 1u);
  const RenderQueue::Submission& s = RenderQueue::Submissions()[0];
  EXPECT_TRUE(s.instanced);
  EXPECT_EQ(s.matrices, placements);
  EXPECT_FLOAT_EQ(s.material.GetFloat("_cloudsHeight"), 250);
  EXPECT_FLOAT_EQ(s.material.GetFloat("_keep"), 1);
  EXPECT_EQ(s.material.color, (Color{1, 0, 0, 0.5f}));
  EXPECT_FLOAT_EQ(m.GetFloat("_cloudsHeight"), 500);  // the material itself is untouched

  LogCapture log;
  // Five over the limit. The message gives the number asked for, 1028, which puts kMaxInstances at
  // 1023; the call is cut down to that many and still submitted.
  Graphics::DrawMeshInstanced("quad", std::vector<Mat4>(Graphics::kMaxInstances + 5, Mat4(1)), m);
  ASSERT_EQ(RenderQueue::Submissions().size(), 2u);
  EXPECT_EQ(RenderQueue::Submissions()[1].matrices.size(), Graphics::kMaxInstances);
  EXPECT_TRUE(log.ContainsError("1028 instances"));
}

TEST_F(GraphicsTest, UnknownMeshIsDroppedAndReportedOnce) {
  LogCapture log;
  // Draw calls repeat every frame, so the same unknown name must not fill the log: three calls,
  // one error.
  for (int i = 0; i < 3; ++i) Graphics::DrawMesh("torus", Mat4(1), Material::Default());
  EXPECT_TRUE(RenderQueue::Submissions().empty());
  EXPECT_EQ(log.errors().size(), 1u);
  EXPECT_TRUE(log.ContainsError("torus"));
}

}  // namespace
}  // namespace th
