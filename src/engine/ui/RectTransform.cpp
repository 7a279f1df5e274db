/*
 * Lays UI rectangles out from the top of a hierarchy down. Place computes one element's rectangle
 * and unit scale from those of its parent; ScreenRect gathers the chain up to the outermost canvas
 * and feeds each result into the next Place.
 */
#include "platform/RectTransform.h"

#include <vector>

#include "platform/Canvas.h"
#include "platform/GameObject.h"
#include "platform/Input.h"
#include "platform/TypeRegistry.h"
#include "platform/UI.h"

namespace th {

void RectTransform::Register() {
  TypeRegistry::Get()
      .Register<RectTransform>()
      .Field("anchorMin", &RectTransform::anchorMin)
      .Field("anchorMax", &RectTransform::anchorMax)
      .Field("pivot", &RectTransform::pivot)
      .Field("anchoredPosition", &RectTransform::anchoredPosition)
      .Field("sizeDelta", &RectTransform::sizeDelta);
}

// With equal anchors the size is sizeDelta alone. For width 100, pivot 0.5, scale 1, unit 2 and no
// offset, anchored at 0.5 in a parent from 0 to 800, the pivot is at 400 and the element spans 300
// to 500.
RectTransform::Placement RectTransform::Place(const UIRect& parent, Vec2 unit) const {
  const Vec2 parentSize = parent.size();
  const Vec2 lo = parent.min + anchorMin * parentSize;
  const Vec2 hi = parent.min + anchorMax * parentSize;
  const Vec2 size = (hi - lo) + sizeDelta * unit;
  const Vec2 pivotAt = lo + (hi - lo) * pivot + anchoredPosition * unit;
  const Vec3& s3 = transform().localScale();
  const Vec2 scale{s3.x, s3.y};
  const Vec2 a = pivotAt + (-size * pivot) * scale;
  const Vec2 b = pivotAt + (size * (Vec2(1, 1) - pivot)) * scale;
  Placement out;
  // A negative scale swaps a and b, so min and max restore the order.
  out.rect.min = glm::min(a, b);
  out.rect.max = glm::max(a, b);
  out.unit = unit * glm::abs(scale);
  return out;
}

UIRect RectTransform::ScreenRect() const {
  // The chain from this element up to the outermost canvas (or the root).
  std::vector<const GameObject*> chain;
  size_t canvasAt = 0;
  bool underCanvas = false;
  for (const Transform* t = &transform(); t; t = t->parent()) {
    chain.push_back(&t->gameObject());
    if (t->gameObject().GetComponent<Canvas>()) {
      // Overwritten at each canvas on the way up, so the outermost one wins.
      canvasAt = chain.size() - 1;
      underCanvas = true;
    }
  }
  if (!underCanvas) canvasAt = chain.size() - 1;
  const int w = Screen::Width(), h = Screen::Height();
  UIRect rect{{0, 0}, {static_cast<float>(w), static_cast<float>(h)}};
  const float s = UI::CanvasScale(w, h);
  Vec2 unit{s, s};
  // The root of the chain covers the screen; everything below it lays out.
  for (size_t i = canvasAt; i-- > 0;) {
    // An object without a RectTransform passes its parent's rectangle and unit through unchanged.
    if (const auto* rt = chain[i]->GetComponent<RectTransform>()) {
      const Placement p = rt->Place(rect, unit);
      rect = p.rect;
      unit = p.unit;
    }
  }
  return rect;
}

}  // namespace th
