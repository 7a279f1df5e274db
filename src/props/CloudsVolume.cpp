/*
 * Each frame this writes the object's height and volumeSize into the named material, builds one
 * matrix per slice from the top down and submits the slices for drawing. A missing material or a
 * slice count below 1 ends the frame early. Each of the two is logged once per component, since
 * nothing here resets its flag.
 */
#include "props/CloudsVolume.h"

#include <glm/gtc/matrix_transform.hpp>

#include "platform/GameObject.h"
#include "platform/Graphics.h"
#include "platform/Log.h"
#include "platform/Material.h"
#include "platform/Transform.h"

namespace {
constexpr const char* kCloudsPositionProperty = "_cloudsPosition";
constexpr const char* kCloudsHeightProperty = "_cloudsHeight";
}  // namespace

void CloudsVolume::OnFrame() {
  th::Material* material = th::Material::FindOrNull(cloudsMaterial);
  if (!material) {
    // The shared default stays untouched: the shader inputs would reach every surface drawn with it.
    if (!reportedMaterial_)
      th::Log::Error("CloudsVolume '{}': no material named \"{}\"; the clouds are not drawn", gameObject().name(),
                     cloudsMaterial);
    reportedMaterial_ = true;
    return;
  }
  const th::Transform& t = transform();
  const th::Vec3 position = t.position();
  material->SetFloat(kCloudsPositionProperty, position.y);
  material->SetFloat(kCloudsHeightProperty, volumeSize);

  // The count is a divisor and the size of the matrix list below, so zero and negative values must
  // stop here.
  if (volumeSamples < 1) {
    if (!reportedSamples_)
      th::Log::Error("CloudsVolume '{}': volumeSamples is {}; it needs at least 1 slice", gameObject().name(),
                     volumeSamples);
    reportedSamples_ = true;
    return;
  }
  // With the defaults of 500 and 50 the spacing is 5, the first slice lies 125 above the object
  // and the last 120 below it.
  volumeOffset = volumeSize / static_cast<float>(volumeSamples) * 0.5f;
  const th::Vec3 top = position + th::math::kUp * (volumeOffset * static_cast<float>(volumeSamples) * 0.5f);
  // Shared by all slices. The translation is applied after it, so the stack runs along kUp with
  // unchanged spacing even when the object is tilted or scaled.
  const th::Mat4 rotationAndScale = glm::mat4_cast(t.rotation()) * glm::scale(th::Mat4(1.0f), t.localScale());

  matrices = std::vector<th::Mat4>(static_cast<size_t>(volumeSamples));
  for (int i = 0; i < volumeSamples; ++i) {
    const th::Vec3 slice = top - th::math::kUp * (volumeOffset * static_cast<float>(i));
    matrix = glm::translate(th::Mat4(1.0f), slice) * rotationAndScale;
    matrices[static_cast<size_t>(i)] = matrix;
    th::Graphics::DrawMesh(quadMesh, matrix, *material, 0);
  }
  th::Graphics::DrawMeshInstanced(quadMesh, matrices, *material);
}
