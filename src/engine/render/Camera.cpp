/*
 * Picks the main camera, builds its view and projection matrices, and converts points between
 * screen and world. The conversions do not use the matrices: they redo the same perspective by
 * hand from the tangent of half the field of view and the aspect ratio, so a change to the
 * projection must be made in both places.
 */
#include "platform/Camera.h"

#include <cmath>
#include <glm/ext/matrix_clip_space.hpp>

#include "platform/GameObject.h"
#include "platform/Input.h"
#include "platform/Scene.h"
#include "platform/Transform.h"
#include "platform/TypeRegistry.h"

namespace th {

void Camera::Register() {
  TypeRegistry::Get()
      .Register<Camera>()
      .Field("fieldOfView", &Camera::fieldOfView)
      .Field("nearClipPlane", &Camera::nearClipPlane)
      .Field("farClipPlane", &Camera::farClipPlane)
      .Field("backgroundColor", &Camera::backgroundColor);
}

// The first active camera tagged MainCamera wins; failing that, the first active one in component
// order, or null.
Camera* Camera::Main() {
  Camera* first = nullptr;
  for (Component* c : Scene::AllComponents()) {
    auto* cam = dynamic_cast<Camera*>(c);
    if (!cam || !cam->isActiveAndEnabled()) continue;
    if (cam->gameObject().CompareTag("MainCamera")) return cam;
    if (!first) first = cam;
  }
  return first;
}

float Camera::aspect() const {
  const int w = Screen::Width(), h = Screen::Height();
  return h > 0 ? static_cast<float>(w) / static_cast<float>(h) : 1.0f;
}

Mat4 Camera::ViewMatrix() const {
  const Transform& t = transform();
  const Quat inv = glm::conjugate(t.rotation());
  Mat4 view = glm::mat4_cast(inv);
  // A view matrix rotates before it translates, so the negated position has to be turned by the
  // inverse rotation too.
  view[3] = Vec4(inv * -t.position(), 1);
  return view;
}

Mat4 Camera::ProjectionMatrix() const {
  return glm::perspectiveLH_NO(glm::radians(fieldOfView), aspect(), nearClipPlane, farClipPlane);
}

// Camera space is the object's own frame: +X right, +Y up, +Z forward. A
// screen point maps to the direction (ndc.x * tan * aspect, ndc.y * tan, 1).
Ray Camera::ScreenPointToRay(Vec2 screenPoint) const {
  const float w = static_cast<float>(Screen::Width()), h = static_cast<float>(Screen::Height());
  const float tanHalf = std::tan(glm::radians(fieldOfView) * 0.5f);
  // Maps pixels to -1..1: x = 600 on an 800-wide screen gives 0.5. A zero-sized screen yields 0,
  // the centre.
  const float ndcX = w > 0 ? screenPoint.x / w * 2 - 1 : 0;
  const float ndcY = h > 0 ? screenPoint.y / h * 2 - 1 : 0;
  const Vec3 local(ndcX * tanHalf * aspect(), ndcY * tanHalf, 1);
  const Transform& t = transform();
  const Quat rot = t.rotation();
  // local.z is 1, so scaling by nearClipPlane starts the ray on the near plane rather than at the
  // camera.
  return Ray{t.position() + rot * (local * nearClipPlane), glm::normalize(rot * local)};
}

Vec3 Camera::WorldToScreenPoint(const Vec3& worldPoint) const {
  const Transform& t = transform();
  const Vec3 local = glm::conjugate(t.rotation()) * (worldPoint - t.position());
  const float tanHalf = std::tan(glm::radians(fieldOfView) * 0.5f);
  const float w = static_cast<float>(Screen::Width()), h = static_cast<float>(Screen::Height());
  const float z = local.z;
  // Avoids dividing by zero in the camera's own plane. Negative z is kept, so points behind come
  // out mirrored and the returned z reveals them.
  const float safeZ = std::abs(z) > 1e-12f ? z : 1e-12f;
  const float ndcX = local.x / (safeZ * tanHalf * aspect());
  const float ndcY = local.y / (safeZ * tanHalf);
  return Vec3((ndcX + 1) * 0.5f * w, (ndcY + 1) * 0.5f * h, z);
}

Vec3 Camera::ScreenToWorldPoint(const Vec3& screenPoint) const {
  const float w = static_cast<float>(Screen::Width()), h = static_cast<float>(Screen::Height());
  const float tanHalf = std::tan(glm::radians(fieldOfView) * 0.5f);
  const float ndcX = w > 0 ? screenPoint.x / w * 2 - 1 : 0;
  const float ndcY = h > 0 ? screenPoint.y / h * 2 - 1 : 0;
  // screenPoint.z is depth along the forward axis, not distance along the ray, matching the z
  // WorldToScreenPoint returns.
  const Vec3 local(ndcX * tanHalf * aspect() * screenPoint.z, ndcY * tanHalf * screenPoint.z, screenPoint.z);
  const Transform& t = transform();
  return t.position() + t.rotation() * local;
}

}  // namespace th
