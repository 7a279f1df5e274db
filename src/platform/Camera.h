#pragma once
// A perspective camera looking along its object's +Z, with +Y up on screen.
// Screen points are pixels of the current screen (Screen::Width/Height),
// origin bottom left, as pointer positions are. The camera's scale is ignored.
#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Ray.h"

namespace th {

class Camera : public Component {
 public:
  static constexpr const char* kTypeName = "Camera";
  static void Register();

  float fieldOfView = 60;  // vertical, degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000;
  Color backgroundColor{0.55f, 0.71f, 0.86f, 1};

  // The first active and enabled camera on an object tagged "MainCamera",
  // else the first active and enabled camera, else null.
  static Camera* Main();

  float aspect() const;  // width / height of the current screen
  Mat4 ViewMatrix() const;
  Mat4 ProjectionMatrix() const;  // left-handed, depth -1 .. 1

  // From the point on the near plane under the screen point, away from the camera.
  Ray ScreenPointToRay(Vec2 screenPoint) const;
  // x, y in screen pixels; z the depth in world units in front of the camera
  // (negative behind it, where x and y mean nothing).
  Vec3 WorldToScreenPoint(const Vec3& worldPoint) const;
  // The inverse: the point at depth z in front of the camera under (x, y).
  Vec3 ScreenToWorldPoint(const Vec3& screenPoint) const;
};

}  // namespace th
