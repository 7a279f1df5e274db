#pragma once
// Vertices of the built-in meshes (sizes in Mesh.h). Every triangle is wound
// so that the cross product of its first two edges, (b - a) x (c - a), points
// out of the surface, along its vertex normals.
#include <cstdint>
#include <vector>

#include "platform/Math.h"
#include "platform/Mesh.h"

namespace th {

struct MeshVertex {
  Vec3 position;
  Vec3 normal;
  Vec2 uv;
};

struct MeshData {
  std::vector<MeshVertex> vertices;
  std::vector<std::uint32_t> indices;  // three per triangle
};

namespace PrimitiveGeometry {
constexpr int kSegments = 32;
// Round meshes have `segments` around their axis (at least 4) and half as
// many rings; boxes, quads and planes ignore it. Fewer segments are for
// meshes that cover few pixels.
MeshData Build(PrimitiveMesh mesh, int segments = kSegments);
}  // namespace PrimitiveGeometry

}  // namespace th
