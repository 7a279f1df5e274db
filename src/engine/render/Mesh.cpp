/*
 * Maps primitive mesh names to enum values and back through one small table, using exact,
 * case-sensitive matches.
 */
#include "platform/Mesh.h"

#include <array>
#include <utility>

namespace th::Meshes {

namespace {
constexpr std::array<std::pair<std::string_view, PrimitiveMesh>, 6> kMeshNames = {{
    {"box", PrimitiveMesh::Box},
    {"sphere", PrimitiveMesh::Sphere},
    {"capsule", PrimitiveMesh::Capsule},
    {"cylinder", PrimitiveMesh::Cylinder},
    {"quad", PrimitiveMesh::Quad},
    {"plane", PrimitiveMesh::Plane},
}};
}  // namespace

// On failure out keeps its value; MeshRenderer::primitive relies on that for its box fallback.
bool FromName(std::string_view name, PrimitiveMesh& out) {
  for (const auto& [n, m] : kMeshNames)
    if (n == name) {
      out = m;
      return true;
    }
  return false;
}

const char* Name(PrimitiveMesh mesh) {
  for (const auto& [n, m] : kMeshNames)
    if (m == mesh) return n.data();
  return "?";
}

const char* NameList() {
  // Written by hand, so it has to follow changes to kMeshNames.
  return "box, sphere, capsule, cylinder, quad, plane";
}

}  // namespace th::Meshes
