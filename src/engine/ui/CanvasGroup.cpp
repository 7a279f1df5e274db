/*
 * Combines the canvas groups on an object and its ancestors into one state: alphas multiply, and
 * the two flags hold only if each enabled group on the way up sets them.
 */
#include "platform/CanvasGroup.h"

#include <algorithm>

#include "platform/GameObject.h"
#include "platform/TypeRegistry.h"

namespace th {

void CanvasGroup::Register() {
  TypeRegistry::Get()
      .Register<CanvasGroup>()
      .Field("alpha", &CanvasGroup::alpha)
      .Field("interactable", &CanvasGroup::interactable)
      .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts);
}

// Alpha is clamped before multiplying, so 0.5 under 0.5 gives 0.25 and a value of 3 counts as 1.
UIGroupState CanvasGroup::ApplyTo(UIGroupState inherited) const {
  inherited.alpha *= std::clamp(alpha, 0.0f, 1.0f);
  inherited.interactable = inherited.interactable && interactable;
  inherited.blocksRaycasts = inherited.blocksRaycasts && blocksRaycasts;
  return inherited;
}

UIGroupState CanvasGroup::EffectiveFor(const GameObject& obj) {
  UIGroupState state;
  // Going from child to root is fine here: multiplying and AND give the same result in either
  // order, apart from rounding.
  for (const Transform* t = &obj.transform(); t; t = t->parent())
    for (const CanvasGroup* g : t->gameObject().GetComponents<CanvasGroup>())
      if (g->enabled()) state = g->ApplyTo(state);
  return state;
}

}  // namespace th
