/*
 * Builds each primitive mesh and checks its bounds, normals, texture u range and triangle winding.
 * One table of meshes with their expected corners drives the parameterised tests, so a new
 * primitive needs only a new row there. The geometry test runs on a full and a coarse mesh, and
 * another compares their index counts. Names are checked both ways, along with the refusal of
 * unknown ones.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "engine/render/PrimitiveGeometry.h"

namespace th {
namespace {

// min and max are the opposite corners of the bounding box the mesh must fill exactly.
struct PrimitiveCase {
  PrimitiveMesh mesh;
  Vec3 min, max;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// PrimitiveCase. Without it a failure would print the raw bytes of the case.
void PrintTo(const PrimitiveCase& p, std::ostream* os) {
  *os << Meshes::Name(p.mesh);
}

class PrimitiveGeometryTest : public ::testing::TestWithParam<PrimitiveCase> {};

TEST_P(PrimitiveGeometryTest, HasTheDocumentedSizeAndFacesOutward) {
  const PrimitiveCase& c = GetParam();
  // The full mesh and the coarse one drawn for things far away.
  for (int segments : {PrimitiveGeometry::kSegments, 12}) {
    SCOPED_TRACE(segments);
    const MeshData data = PrimitiveGeometry::Build(c.mesh, segments);
    ASSERT_FALSE(data.indices.empty());
    ASSERT_EQ(data.indices.size() % 3, 0u);

    // Starts inside out, so the first vertex replaces both corners.
    Vec3 lo(1e9f), hi(-1e9f);
    for (const MeshVertex& v : data.vertices) {
      lo = glm::min(lo, v.position);
      hi = glm::max(hi, v.position);
      EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-4f);
      EXPECT_GE(v.uv.x, 0);
      EXPECT_LE(v.uv.x, 1);
    }
    EXPECT_NEAR(glm::distance(lo, c.min), 0.0f, 1e-4f);
    EXPECT_NEAR(glm::distance(hi, c.max), 0.0f, 1e-4f);

    const Vec3 centre = (c.min + c.max) * 0.5f;
    for (size_t i = 0; i < data.indices.size(); i += 3) {
      // Checked before the indices are used below, because an index past the end would read
      // outside the vertex list.
      for (size_t k = 0; k < 3; ++k) ASSERT_LT(data.indices[i + k], data.vertices.size());
      const MeshVertex& a = data.vertices[data.indices[i]];
      const MeshVertex& b = data.vertices[data.indices[i + 1]];
      const MeshVertex& d = data.vertices[data.indices[i + 2]];
      // The cross product points to the side from which a, b, d run counter-clockwise. Swapping
      // two indices turns it round and fails the checks below.
      const Vec3 face = glm::cross(b.position - a.position, d.position - a.position);
      // A triangle with no area has no direction, so the dot products would say nothing about its
      // winding.
      ASSERT_GT(glm::length(face), 0);
      // Along the normals, and (closed solids) away from the centre.
      EXPECT_GT(glm::dot(face, a.normal), 0) << "triangle " << i / 3;
      // The flat meshes contain their own centre, so for them the outward product would be 0 and
      // the test for greater than 0 would fail.
      if (c.mesh != PrimitiveMesh::Quad && c.mesh != PrimitiveMesh::Plane) {
        EXPECT_GT(glm::dot(face, (a.position + b.position + d.position) / 3.0f - centre), 0) << "triangle " << i / 3;
      }
    }
  }
}

TEST_P(PrimitiveGeometryTest, FewerSegmentsMakeFewerTrianglesOnlyWhereRound) {
  const PrimitiveMesh mesh = GetParam().mesh;
  const size_t full = PrimitiveGeometry::Build(mesh).indices.size();
  const size_t coarse = PrimitiveGeometry::Build(mesh, 12).indices.size();
  // Only these shapes depend on the segment count. At 12 segments they must have less than half
  // the indices of the full mesh, while the flat-sided ones must not change at all.
  const bool round = mesh == PrimitiveMesh::Sphere || mesh == PrimitiveMesh::Capsule || mesh == PrimitiveMesh::Cylinder;
  if (round)
    EXPECT_LT(coarse * 2, full);
  else
    EXPECT_EQ(coarse, full);
}

TEST_P(PrimitiveGeometryTest, NameRoundTrips) {
  // Left unset, so the ASSERT must pass before back is read.
  PrimitiveMesh back;
  ASSERT_TRUE(Meshes::FromName(Meshes::Name(GetParam().mesh), back));
  EXPECT_EQ(back, GetParam().mesh);
}

// The last argument names each case after its mesh. GoogleTest needs these names to be unique and
// made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Meshes, PrimitiveGeometryTest,
                         ::testing::Values(PrimitiveCase{PrimitiveMesh::Box, Vec3(-0.5f), Vec3(0.5f)},
                                           PrimitiveCase{PrimitiveMesh::Sphere, Vec3(-0.5f), Vec3(0.5f)},
                                           PrimitiveCase{PrimitiveMesh::Capsule, {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
                                           PrimitiveCase{PrimitiveMesh::Cylinder, {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
                                           PrimitiveCase{PrimitiveMesh::Quad, {-0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}},
                                           PrimitiveCase{PrimitiveMesh::Plane, {-5, 0, -5}, {5, 0, 5}}),
                         [](const auto& info) { return std::string(Meshes::Name(info.param.mesh)); });

TEST(PrimitiveGeometryNames, UnknownNameIsRefused) {
  // Starts at a known value to show that a refused name leaves the output as it was.
  PrimitiveMesh m = PrimitiveMesh::Quad;
  EXPECT_FALSE(Meshes::FromName("Box", m));  // names are lower case
  EXPECT_FALSE(Meshes::FromName("", m));
  EXPECT_EQ(m, PrimitiveMesh::Quad);
}

}  // namespace
}  // namespace th
