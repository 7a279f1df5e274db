/*
 * Registers the button's fields and decides whether a press may click it.
 */
#include "platform/Button.h"

#include "platform/CanvasGroup.h"
#include "platform/GameObject.h"
#include "platform/TypeRegistry.h"

namespace th {

void Button::Register() {
  TypeRegistry::Get()
      .Register<Button>()
      .Field("interactable", &Button::interactable)
      .Field("onClick", &Button::onClick);
}

// Groups on ancestors count too, so one enabled non-interactable group disables the buttons below
// it.
bool Button::IsClickable() const {
  if (!interactable || !isActiveAndEnabled()) return false;
  const UIGroupState groups = CanvasGroup::EffectiveFor(gameObject());
  return groups.interactable && groups.blocksRaycasts;
}

}  // namespace th
