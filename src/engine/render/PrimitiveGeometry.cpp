/*
 * Builds vertex and index data for the primitive shapes. Build picks a shape, and
 * PrimitiveBuilder's shape methods append vertices and pass their indices through Quad to
 * Triangle, which fixes the winding from the normals. Shape code therefore need not care about
 * triangle direction, but its normals must point outward. Take ends the build by moving the data
 * out.
 */
#include "engine/render/PrimitiveGeometry.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/constants.hpp>

namespace th {

namespace {

class PrimitiveBuilder {
 public:
  // `segments` around the Y axis; about half as many rings from pole to pole,
  // an even number so a capsule splits at its equator.
  explicit PrimitiveBuilder(int segments) : segments_(std::max(segments, 4)), rings_(std::max(segments, 4) / 4 * 2) {}
  std::uint32_t Vertex(Vec3 p, Vec3 n, Vec2 uv) {
    data_.vertices.push_back({p, glm::normalize(n), uv});
    return static_cast<std::uint32_t>(data_.vertices.size() - 1);
  }
  // Winds the triangle outward; drops slivers (the poles of a sphere grid).
  void Triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    const auto& v = data_.vertices;
    const Vec3 cross = glm::cross(v[b].position - v[a].position, v[c].position - v[a].position);
    // The squared length of the cross product is four times the squared area, so near-zero
    // triangles are skipped before the winding test, where their direction would mean little.
    if (glm::dot(cross, cross) < 1e-14f) return;
    if (glm::dot(cross, v[a].normal + v[b].normal + v[c].normal) < 0) std::swap(b, c);
    data_.indices.insert(data_.indices.end(), {a, b, c});
  }
  // Corners must run around the edge, in either direction, because the split is along a to c.
  void Quad(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
    Triangle(a, b, c);
    Triangle(a, c, d);
  }
  // A flat rectangle around `center` spanned by the half extents `u` and `v`.
  void Face(Vec3 center, Vec3 u, Vec3 v, Vec3 normal, Vec2 uvScale = {1, 1}) {
    const std::uint32_t a = Vertex(center - u - v, normal, Vec2(0, 0));
    const std::uint32_t b = Vertex(center + u - v, normal, Vec2(uvScale.x, 0));
    const std::uint32_t c = Vertex(center + u + v, normal, uvScale);
    const std::uint32_t d = Vertex(center - u + v, normal, Vec2(0, uvScale.y));
    Quad(a, b, c, d);
  }
  // A latitude-longitude sphere of radius 0.5; the upper half lifted by
  // `halfGap` and the lower half lowered by it (a capsule when > 0).
  void Sphere(float halfGap) {
    const int rings = rings_ + (halfGap > 0 ? 1 : 0);  // a capsule doubles the equator
    const std::uint32_t first = static_cast<std::uint32_t>(data_.vertices.size());
    for (int i = 0; i <= rings; ++i) {
      // For a capsule, rows after the equator reuse the previous ring's angle. With 16 segments
      // rings_ is 8, so rows 4 and 5 both lie on ring 4, one lifted and one lowered, and the quads
      // between them form the straight wall.
      const int ring = halfGap > 0 && i > rings_ / 2 ? i - 1 : i;
      const float phi = glm::pi<float>() * static_cast<float>(ring) / rings_;
      const float lift = halfGap > 0 ? (i <= rings_ / 2 ? halfGap : -halfGap) : 0;
      // <= repeats the first column at the end with u = 1; sharing it would squeeze the whole
      // texture backwards into the last strip.
      for (int j = 0; j <= segments_; ++j) {
        const float theta = glm::two_pi<float>() * static_cast<float>(j) / segments_;
        const Vec3 n(std::sin(phi) * std::cos(theta), std::cos(phi), std::sin(phi) * std::sin(theta));
        const float v = 1.0f - static_cast<float>(i) / static_cast<float>(rings);
        Vertex(n * 0.5f + Vec3(0, lift, 0), n, Vec2(static_cast<float>(j) / segments_, v));
      }
    }
    // Vertices per row, including the repeated seam column.
    const std::uint32_t row = segments_ + 1;
    for (int i = 0; i < rings; ++i)
      for (int j = 0; j < segments_; ++j) {
        const std::uint32_t a = first + static_cast<std::uint32_t>(i) * row + static_cast<std::uint32_t>(j);
        Quad(a, a + 1, a + row + 1, a + row);
      }
  }
  void Cylinder() {
    const std::uint32_t first = static_cast<std::uint32_t>(data_.vertices.size());
    for (int j = 0; j <= segments_; ++j) {
      const float theta = glm::two_pi<float>() * static_cast<float>(j) / segments_;
      const Vec3 n(std::cos(theta), 0, std::sin(theta));
      const float u = static_cast<float>(j) / segments_;
      Vertex(n * 0.5f + Vec3(0, -1, 0), n, Vec2(u, 0));
      Vertex(n * 0.5f + Vec3(0, 1, 0), n, Vec2(u, 1));
    }
    for (int j = 0; j < segments_; ++j) {
      // Side vertices come in bottom and top pairs, hence the stride of 2: a and a + 1 are one
      // column, a + 2 and a + 3 the next.
      const std::uint32_t a = first + static_cast<std::uint32_t>(j) * 2;
      Quad(a, a + 2, a + 3, a + 1);
    }
    // The caps need their own rim vertices, because their normals point along Y while those of the
    // side point outward.
    for (float y : {-1.0f, 1.0f}) {
      const Vec3 n(0, y, 0);
      const std::uint32_t center = Vertex(Vec3(0, y, 0), n, Vec2(0.5f, 0.5f));
      const std::uint32_t ring = static_cast<std::uint32_t>(data_.vertices.size());
      for (int j = 0; j <= segments_; ++j) {
        const float theta = glm::two_pi<float>() * static_cast<float>(j) / segments_;
        const Vec2 c(std::cos(theta), std::sin(theta));
        // Scaling by 0.5 and adding 0.5 moves the circle from -1..1 into the 0..1 texture range.
        Vertex(Vec3(c.x * 0.5f, y, c.y * 0.5f), n, c * 0.5f + 0.5f);
      }
      for (int j = 0; j < segments_; ++j)
        Triangle(center, ring + static_cast<std::uint32_t>(j), ring + static_cast<std::uint32_t>(j) + 1);
    }
  }
  MeshData Take() { return std::move(data_); }

 private:
  MeshData data_;
  int segments_, rings_;
};

}  // namespace

MeshData PrimitiveGeometry::Build(PrimitiveMesh mesh, int segments) {
  PrimitiveBuilder b(segments);
  // Half extents of a unit cube, used both as face centres and as spanning vectors.
  const Vec3 x(0.5f, 0, 0), y(0, 0.5f, 0), z(0, 0, 0.5f);
  switch (mesh) {
    case PrimitiveMesh::Box:
      // For each face, u runs right and v up as seen from outside in left-handed space, so
      // textures are not mirrored.
      b.Face(x, z, y, {1, 0, 0});
      b.Face(-x, -z, y, {-1, 0, 0});
      b.Face(y, x, z, {0, 1, 0});
      b.Face(-y, x, -z, {0, -1, 0});
      b.Face(z, -x, y, {0, 0, 1});
      b.Face(-z, x, y, {0, 0, -1});
      break;
    case PrimitiveMesh::Sphere:
      b.Sphere(0);
      break;
    case PrimitiveMesh::Capsule:
      // Radius 0.5 plus a half gap of 0.5 puts the poles at y = -1 and 1, the same height as the
      // cylinder.
      b.Sphere(0.5f);
      break;
    case PrimitiveMesh::Cylinder:
      b.Cylinder();
      break;
    case PrimitiveMesh::Quad:
      // Faces -Z, towards a viewer looking along +Z. It has one side only.
      b.Face(Vec3(0), x, y, {0, 0, -1});
      break;
    case PrimitiveMesh::Plane:
      // Half extents of 5 give a 10 by 10 plane facing up, with the texture stretched once across
      // it.
      b.Face(Vec3(0), x * 10.0f, z * 10.0f, {0, 1, 0});
      break;
  }
  return b.Take();
}

}  // namespace th
