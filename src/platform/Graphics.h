#pragma once
// Drawing without a renderer component: submissions for the current frame
// only. The renderer draws them in the frame's render step; without a
// renderer (headless) they are dropped.
#include <string_view>
#include <vector>

#include "platform/Material.h"
#include "platform/MaterialProperties.h"
#include "platform/Math.h"

namespace th::Graphics {

// The most placements one instanced call draws; the rest are dropped with an error.
constexpr size_t kMaxInstances = 1023;

// `mesh` names a built-in mesh (see Mesh.h). The material is read now:
// changes made to it later in the frame do not reach this draw.
void DrawMesh(std::string_view mesh, const Mat4& matrix, const Material& material, int layer = 0);
// One call for every placement; `properties`, when given, override the
// material's for this call.
void DrawMeshInstanced(std::string_view mesh, const std::vector<Mat4>& matrices, const Material& material,
                       const MaterialProperties* properties = nullptr);

}  // namespace th::Graphics
