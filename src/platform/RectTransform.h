#pragma once
// Layout of a UI element inside its parent's rectangle, in reference pixels.
#include "platform/Component.h"
#include "platform/Math.h"

namespace th {

// A screen rectangle in pixels, origin bottom left (as pointer positions).
struct UIRect {
  Vec2 min{0, 0};
  Vec2 max{0, 0};
  Vec2 size() const { return max - min; }
  Vec2 center() const { return (min + max) * 0.5f; }
  // Min edges inside, max edges outside, so abutting rects share no point.
  bool Contains(Vec2 p) const { return p.x >= min.x && p.x < max.x && p.y >= min.y && p.y < max.y; }
};

// The rule: the anchors mark fractions of the parent rect (0,0 bottom left,
// 1,1 top right); the rect's size is the anchors' span plus sizeDelta; its
// pivot sits at anchoredPosition from the point of the anchor span at the
// pivot's fractions. The object's local scale (x, y) then scales the rect
// about its pivot, and everything inside it. Rotation is ignored. An object
// without a RectTransform under a canvas takes its parent's rect; a root
// canvas always covers the whole screen.
class RectTransform : public Component {
 public:
  static constexpr const char* kTypeName = "RectTransform";
  static void Register();

  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchoredPosition{0, 0};
  // The size itself when the anchors meet; a margin when they stretch.
  Vec2 sizeDelta{100, 100};

  struct Placement {
    UIRect rect;
    Vec2 unit{1, 1};  // screen pixels per reference pixel for the children
  };
  // Own rect in screen pixels inside `parent`, where one reference pixel is
  // `unit` screen pixels along each axis.
  Placement Place(const UIRect& parent, Vec2 unit) const;
  // The rect on the current screen, laid out from the enclosing canvas down.
  UIRect ScreenRect() const;
};

}  // namespace th
