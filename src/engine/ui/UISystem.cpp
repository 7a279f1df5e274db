/*
 * Finds what the pointer is over and clicks buttons for one world. Each Step clears the cached
 * pointer result; a press, or the first query after it, runs ResolvePointer, which rebuilds the
 * element list through Collect and CollectTree and searches it from the end. Constructed systems
 * sit in a shared list, where Current looks up the one for the current world on behalf of the free
 * UI functions. Each layout refills elements_ and roots_, so a query can overwrite a list that
 * Collect returned earlier.
 */
#include "engine/ui/UISystem.h"

#include <algorithm>

#include "engine/core/World.h"
#include "platform/Button.h"
#include "platform/Canvas.h"
#include "platform/GameObject.h"
#include "platform/Image.h"
#include "platform/Text.h"
#include "platform/TypeRegistry.h"
#include "platform/UI.h"

namespace th {

namespace {

// A function-local static is built on first use, so it exists before the first system adds itself.
std::vector<UISystem*>& UiSystems() {
  static std::vector<UISystem*> systems;
  return systems;
}

bool UiIsRaycastTarget(const GameObject& obj) {
  for (const Component* c : obj.components()) {
    if (!c->enabled()) continue;
    if (const auto* image = dynamic_cast<const Image*>(c); image && image->raycastTarget) return true;
    if (const auto* text = dynamic_cast<const Text*>(c); text && text->raycastTarget) return true;
  }
  return false;
}

// The search starts at the hit object itself and climbs, so pressing a label inside a button
// reaches the button. Disabled buttons are passed over.
Button* UiButtonFor(GameObject& hit) {
  for (Transform* t = &hit.transform(); t; t = t->parent())
    for (Button* b : t->gameObject().GetComponents<Button>())
      if (b->isActiveAndEnabled()) return b;
  return nullptr;
}

}  // namespace

namespace UI {

// The smaller ratio wins, so the reference area fits in both directions: twice the reference width
// at the reference height gives 1, not 2. The early return keeps the scale above zero when there
// is no screen.
float CanvasScale(int screenWidth, int screenHeight) {
  if (screenWidth <= 0 || screenHeight <= 0) return 1.0f;
  return std::min(static_cast<float>(screenWidth) / kReferenceWidth,
                  static_cast<float>(screenHeight) / kReferenceHeight);
}

bool PointerOverUI() {
  UISystem* ui = UISystem::Current();
  return ui && ui->pointerOverUI();
}

GameObject* ObjectUnderPointer() {
  UISystem* ui = UISystem::Current();
  return ui ? ui->objectUnderPointer() : nullptr;
}

}  // namespace UI

UISystem::UISystem(World& world) : world_(world) {
  // The hook holds this pointer, so the destructor has to remove it before the object goes away.
  hookId_ = world_.AddStageHook(FrameStage::Input, [this](float) { Step(); });
  UiSystems().push_back(this);
}

UISystem::~UISystem() {
  world_.RemoveStageHook(hookId_);
  auto& all = UiSystems();
  all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

UISystem* UISystem::Current() {
  const World* world = World::Current();
  // Newest first: a test's inner world shadows an outer one.
  const auto& all = UiSystems();
  for (auto it = all.rbegin(); it != all.rend(); ++it)
    if (&(*it)->world_ == world) return *it;
  return nullptr;
}

const std::vector<UISystem::Element>& UISystem::Collect() {
  elements_.clear();
  std::vector<Canvas*>& roots = roots_;  // kept between frames, like elements_
  roots.clear();
  // Comparing registry entries is far cheaper than a cast per component.
  const TypeInfo* canvasType = TypeRegistry::Get().Find(Canvas::kTypeName);
  for (Component* c : world_.components()) {
    if (c->type() != canvasType) continue;
    // The type comparison above is what makes this static_cast valid.
    auto* canvas = static_cast<Canvas*>(c);
    if (!canvas->isActiveAndEnabled() || canvas->destroying()) continue;
    const Transform* parent = canvas->transform().parent();
    if (parent && parent->gameObject().GetComponentInParent<Canvas>()) continue;  // part of an outer one
    roots.push_back(canvas);
  }
  // Creation order breaks ties, so a later canvas of equal order is on top.
  // An insertion sort: stable like std::stable_sort, without its buffer, and a screen has few canvases.
  for (size_t i = 1; i < roots.size(); ++i)
    for (size_t j = i; j > 0 && roots[j]->sortOrder < roots[j - 1]->sortOrder; --j) std::swap(roots[j], roots[j - 1]);
  const int w = world_.screenWidth(), h = world_.screenHeight();
  const UIRect screen{{0, 0}, {static_cast<float>(w), static_cast<float>(h)}};
  const float s = UI::CanvasScale(w, h);
  for (Canvas* canvas : roots) {
    GameObject& obj = canvas->gameObject();
    const Transform* parent = obj.transform().parent();
    // Starts at the parent because CollectTree applies the canvas object's own groups; starting at
    // the canvas would multiply its alpha in twice.
    const UIGroupState above = parent ? CanvasGroup::EffectiveFor(parent->gameObject()) : UIGroupState{};
    CollectTree(obj, screen, Vec2(s, s), above, true);
  }
  return elements_;
}

// unit and groups are passed by value, so what an element changes reaches its descendants but not
// its siblings.
void UISystem::CollectTree(GameObject& obj, const UIRect& parentRect, Vec2 unit, UIGroupState groups, bool isRoot) {
  if (!obj.activeSelf() || obj.destroying()) return;
  Element e;
  e.object = &obj;
  e.rect = parentRect;
  // A root canvas keeps the full screen rectangle even if it carries a RectTransform.
  if (!isRoot)
    if (const auto* rt = obj.GetComponent<RectTransform>()) {
      const RectTransform::Placement p = rt->Place(parentRect, unit);
      e.rect = p.rect;
      unit = p.unit;
    }
  for (const Component* c : obj.components())
    if (const auto* g = dynamic_cast<const CanvasGroup*>(c); g && g->enabled()) groups = g->ApplyTo(groups);
  e.groups = groups;
  // Parents are added before their children, so a child lies above its parent in the draw order
  // and is tested first by TopTargetAt.
  elements_.push_back(e);
  for (Transform* child : obj.transform().children()) CollectTree(child->gameObject(), e.rect, unit, groups, false);
}

GameObject* UISystem::TopTargetAt(Vec2 screenPoint) const {
  // An element that fails one of the tests does not stop the search; those beneath it can still be
  // hit.
  for (auto it = elements_.rbegin(); it != elements_.rend(); ++it)
    if (it->groups.blocksRaycasts && it->rect.Contains(screenPoint) && UiIsRaycastTarget(*it->object))
      return it->object;
  return nullptr;
}

GameObject* UISystem::HitTest(Vec2 screenPoint) {
  Collect();
  return TopTargetAt(screenPoint);
}

void UISystem::ResolvePointer() {
  GameObject* hit = HitTest(world_.input().pointerPosition);
  overUI_ = hit != nullptr;
  underPointer_ = ObjectRef(hit);
  pointerResolved_ = true;
}

// The answer is kept until the next Step, so further queries cost no layout but also do not see UI
// changes made in between.
bool UISystem::pointerOverUI() {
  if (!pointerResolved_) ResolvePointer();
  return overUI_;
}

GameObject* UISystem::objectUnderPointer() {
  if (!pointerResolved_) ResolvePointer();
  return underPointer_.get();
}

void UISystem::Step() {
  // Laying the UI out is most of a headless frame's work; without a press
  // nothing here needs it.
  pointerResolved_ = false;
  const InputState& input = world_.input();
  if (!input.pointerDown) return;
  ResolvePointer();
  GameObject* hit = underPointer_.get();
  if (!hit) return;
  // Invoke comes last, so Step uses no object or button pointer after a handler may have changed
  // the scene.
  if (Button* button = UiButtonFor(*hit); button && button->IsClickable()) button->onClick.Invoke();
}

}  // namespace th
