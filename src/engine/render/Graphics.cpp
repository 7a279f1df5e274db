/*
 * Collects mesh draw requests into a list that the RenderQueue functions expose. Both draw calls
 * do nothing unless capturing is on, then resolve the mesh name and append a submission holding
 * its own copy of the material. Submissions pile up until Clear is called or capturing is switched
 * off.
 */
#include "platform/Graphics.h"

#include <set>
#include <string>

#include "engine/render/RenderQueue.h"
#include "platform/Log.h"

namespace th {

namespace {
struct RenderQueueState {
  bool capturing = false;
  std::vector<RenderQueue::Submission> submissions;
  std::set<std::string, std::less<>> reportedMeshes;  // each unknown name once
};
RenderQueueState& RenderQueueStorage() {
  static RenderQueueState state;
  return state;
}

bool GraphicsMesh(std::string_view name, PrimitiveMesh& out) {
  if (Meshes::FromName(name, out)) return true;
  RenderQueueState& s = RenderQueueStorage();
  // insert reports whether the name was new, which keeps a bad name drawn every frame from
  // flooding the log. Clear leaves this set alone.
  if (s.reportedMeshes.insert(std::string(name)).second)
    Log::Error("Graphics: unknown mesh \"{}\" (expected one of {}); not drawn", name, Meshes::NameList());
  return false;
}
}  // namespace

namespace RenderQueue {
void SetCapturing(bool on) {
  RenderQueueState& s = RenderQueueStorage();
  s.capturing = on;
  if (!on) s.submissions.clear();
}
bool IsCapturing() {
  return RenderQueueStorage().capturing;
}
const std::vector<Submission>& Submissions() {
  return RenderQueueStorage().submissions;
}
void Clear() {
  RenderQueueStorage().submissions.clear();
}
}  // namespace RenderQueue

namespace Graphics {

void DrawMesh(std::string_view mesh, const Mat4& matrix, const Material& material, int layer) {
  RenderQueueState& s = RenderQueueStorage();
  if (!s.capturing) return;
  PrimitiveMesh m;
  if (!GraphicsMesh(mesh, m)) return;
  s.submissions.push_back(RenderQueue::Submission{m, {matrix}, material, false, layer});
}

void DrawMeshInstanced(std::string_view mesh, const std::vector<Mat4>& matrices, const Material& material,
                       const MaterialProperties* properties) {
  RenderQueueState& s = RenderQueueStorage();
  // An empty instance list is dropped before the name lookup, so it reports no unknown mesh
  // either.
  if (!s.capturing || matrices.empty()) return;
  PrimitiveMesh m;
  if (!GraphicsMesh(mesh, m)) return;
  RenderQueue::Submission sub{m, {}, material, true, 0};
  if (matrices.size() > kMaxInstances) {
    Log::Error("Graphics: {} instances in one call; drawing the first {}", matrices.size(), kMaxInstances);
    // Instances beyond kMaxInstances are cut off here, so no submission from this call exceeds the
    // limit.
    sub.matrices.assign(matrices.begin(), matrices.begin() + kMaxInstances);
  } else {
    sub.matrices = matrices;
  }
  if (properties) {
    // The overrides go onto the submission's copy, leaving the caller's material unchanged. The
    // colour is written separately because Material keeps its own color besides its properties.
    properties->OverrideOnto(sub.material.properties());
    if (properties->color()) sub.material.color = *properties->color();
  }
  s.submissions.push_back(std::move(sub));
}

}  // namespace Graphics
}  // namespace th
