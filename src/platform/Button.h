#pragma once
// A press over a button's raycast targets (its own or its children's images
// and labels) is a click when the button is clickable; the click raises
// onClick: level bindings first, then listeners added by code.
#include "platform/Component.h"
#include "platform/ConfigurableEvent.h"

namespace th {

class Button : public Component {
 public:
  static constexpr const char* kTypeName = "Button";
  static void Register();

  bool interactable = true;
  ConfigurableEvent onClick;

  // Active and enabled, interactable itself, and every canvas group above it
  // interactable and blocking input.
  bool IsClickable() const;
};

}  // namespace th
