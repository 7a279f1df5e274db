#pragma once
// The UI pass of one world: lays the canvases out for the current screen,
// hit-tests the pointer and turns presses on buttons into clicks. It runs as
// the world's Input stage hook, right after the input snapshot and before any
// component's first-frame or per-frame step, so the clicks of a frame run
// before the game reads the same press.
//
// Hit testing walks the draw order back to front and takes the first element
// under the pointer that has an enabled raycast target (an Image, or a Text
// with raycastTarget set) and whose canvas groups block input; inactive
// objects and disabled canvases take no part. The press goes to the nearest
// active and enabled Button on the hit object or its ancestors; it clicks only
// when that button is clickable (Button::IsClickable). A press on UI that does
// not click is still over the UI. Clicks fire on the press itself: the input
// snapshot has no release.
#include <vector>

#include "platform/CanvasGroup.h"
#include "platform/Math.h"
#include "platform/RectTransform.h"
#include "platform/Ref.h"

namespace th {

class World;
class GameObject;
class Canvas;

class UISystem {
 public:
  struct Element {
    GameObject* object = nullptr;
    UIRect rect;
    UIGroupState groups;
  };

  // Registers the Input stage hook; must be destroyed before the world.
  explicit UISystem(World& world);
  ~UISystem();
  UISystem(const UISystem&) = delete;
  UISystem& operator=(const UISystem&) = delete;

  // The pass of the current world, or null.
  static UISystem* Current();

  // Every active object under a root canvas, back to front (the order the
  // renderer draws in), laid out for the world's screen size. Rebuilt on each
  // call; valid until the next call.
  const std::vector<Element>& Collect();
  // The topmost raycast target at the screen point, from a fresh layout.
  GameObject* HitTest(Vec2 screenPoint);

  // On a frame with a press, as of this frame's pass (before its clicks ran);
  // on other frames nothing clicks, and the hit test waits until first asked.
  bool pointerOverUI();
  GameObject* objectUnderPointer();

 private:
  void Step();
  void ResolvePointer();
  void CollectTree(GameObject& obj, const UIRect& parentRect, Vec2 unit, UIGroupState groups, bool isRoot);
  GameObject* TopTargetAt(Vec2 screenPoint) const;

  World& world_;
  int hookId_ = 0;
  std::vector<Element> elements_;
  std::vector<Canvas*> roots_;
  bool overUI_ = false;
  ObjectRef underPointer_;
  bool pointerResolved_ = false;  // overUI_ and underPointer_ are this frame's
};

}  // namespace th
