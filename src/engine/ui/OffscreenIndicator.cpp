/*
 * Works out where to draw an object's marker and description: at the object while it is in view,
 * otherwise near the screen edge in its direction. The overload without arguments uses the main
 * camera; the other first checks activity, screen size and range, then takes the in-view or the
 * edge branch. A failed check gives a default placement. Margins, insets and offsets are
 * multiplied by the canvas scale to match screen coordinates.
 */
#include "platform/OffscreenIndicator.h"

#include <algorithm>
#include <cmath>

#include "platform/Camera.h"
#include "platform/GameObject.h"
#include "platform/Input.h"
#include "platform/Transform.h"
#include "platform/TypeRegistry.h"
#include "platform/UI.h"

namespace th {

void OffscreenIndicator::Register() {
  TypeRegistry::Get()
      .Register<OffscreenIndicator>()
      .Field("descriptionText", &OffscreenIndicator::descriptionText)
      .Field("displayRange", &OffscreenIndicator::displayRange)
      .Field("hideDescriptionOffScreen", &OffscreenIndicator::hideDescriptionOffScreen)
      .Field("markerOffsetX", &OffscreenIndicator::markerOffsetX)
      .Field("textOffsetX", &OffscreenIndicator::textOffsetX)
      .Field("color", &OffscreenIndicator::color)
      .Field("markerSize", &OffscreenIndicator::markerSize)
      .Field("topInset", &OffscreenIndicator::topInset);
}

OffscreenPlacement OffscreenIndicator::Placement() const {
  const Camera* camera = Camera::Main();
  return camera ? Placement(*camera) : OffscreenPlacement{};
}

OffscreenPlacement OffscreenIndicator::Placement(const Camera& camera) const {
  OffscreenPlacement out;
  const int screenW = Screen::Width(), screenH = Screen::Height();
  if (!isActiveAndEnabled() || screenW <= 0 || screenH <= 0) return out;
  const Vec3 target = transform().position();
  const Transform& eye = camera.transform();
  if (glm::length(target - eye.position()) > displayRange) return out;

  const float w = static_cast<float>(screenW), h = static_cast<float>(screenH);
  const float scale = UI::CanvasScale(screenW, screenH);
  const Vec2 centre(w * 0.5f, h * 0.5f);
  const Vec3 screen = camera.WorldToScreenPoint(target);
  // The z test is needed because a point behind the camera can still project inside the screen
  // rectangle.
  const bool inView = screen.z > 0 && screen.x >= 0 && screen.x <= w && screen.y >= 0 && screen.y <= h;

  if (inView) {
    out.position = Vec2(screen.x, screen.y);
    const Vec2 fromCentre = out.position - centre;
    // At the very centre there is no direction to normalise, so the default one stays.
    if (glm::length(fromCentre) > 1e-3f) out.direction = glm::normalize(fromCentre);
    out.showText = !descriptionText.empty();
    // In view, an object with an empty description shows nothing at all.
    out.shown = out.showText;
    out.textPosition = out.position + Vec2(0, kTextInset * scale);
    return out;
  }

  // The side of the view the object lies on, in the camera's own axes: the
  // projection would mirror a point behind the camera.
  const Vec3 local = glm::conjugate(eye.rotation()) * (target - eye.position());
  Vec2 dir(local.x, local.y);
  // An object straight behind the camera has no sideways direction, and normalising zero would
  // give NaN, so down is used.
  dir = glm::length(dir) > 1e-6f ? glm::normalize(dir) : Vec2(0, -1);

  const float margin = kEdgeMargin * scale;
  const float halfW = std::max(centre.x - margin, 0.0f);
  const float halfH = std::max(centre.y - (dir.y > 0 ? std::max(topInset, 0.0f) * scale : margin), 0.0f);
  // t is the distance along dir to the nearer inset edge, capped at the longer half. With halves
  // 400 by 300 and dir (0.6, 0.8) it is min(400, 667, 375) = 375, which lands 300 above the
  // centre. The checks on dir avoid dividing by nearly zero.
  float t = std::max(halfW, halfH);
  if (std::abs(dir.x) > 1e-6f) t = std::min(t, halfW / std::abs(dir.x));
  if (std::abs(dir.y) > 1e-6f) t = std::min(t, halfH / std::abs(dir.y));
  const Vec2 edge = centre + dir * t;

  out.shown = true;
  out.offScreen = true;
  out.direction = dir;
  out.position = edge + Vec2(markerOffsetX * scale, 0);
  // markerOffsetX can push the marker past a side, so x is clamped again. Taking min and max with
  // the centre keeps the bounds in order, as std::clamp requires, on a screen narrower than two
  // margins.
  out.position.x = std::clamp(out.position.x, std::min(margin, centre.x), std::max(w - margin, centre.x));
  out.showText = !hideDescriptionOffScreen && !descriptionText.empty();
  out.textPosition = edge + Vec2(textOffsetX * scale, 0) - dir * (kTextInset * scale);
  return out;
}

}  // namespace th
