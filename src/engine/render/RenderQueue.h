#pragma once
// The renderer's side of Graphics::DrawMesh and DrawMeshInstanced.
//
// Submissions are kept only while a renderer captures them; otherwise a call
// costs one branch. The renderer draws Submissions() in the frame's render
// step and then calls Clear(), so each frame starts empty.
#include <vector>

#include "platform/Material.h"
#include "platform/Math.h"
#include "platform/Mesh.h"

namespace th::RenderQueue {

struct Submission {
  PrimitiveMesh mesh = PrimitiveMesh::Quad;
  std::vector<Mat4> matrices;
  Material material;  // as it was when submitted, overrides applied
  bool instanced = false;
  int layer = 0;
};

// Switching capture off also drops what was captured.
void SetCapturing(bool on);
bool IsCapturing();
const std::vector<Submission>& Submissions();
void Clear();

}  // namespace th::RenderQueue
