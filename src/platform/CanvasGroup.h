#pragma once
// Opacity and input switches for an object and everything below it.
#include "platform/Component.h"

namespace th {

class GameObject;

// What an element inherits from every enabled group on it and its ancestors:
// alphas multiply, the switches AND together.
struct UIGroupState {
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;  // false: presses pass through to what lies below
  bool operator==(const UIGroupState&) const = default;
};

class CanvasGroup : public Component {
 public:
  static constexpr const char* kTypeName = "CanvasGroup";
  static void Register();

  float alpha = 1;  // read clamped to 0..1
  bool interactable = true;
  bool blocksRaycasts = true;

  UIGroupState ApplyTo(UIGroupState inherited) const;
  // Groups of the object and its ancestors; disabled groups count for nothing.
  static UIGroupState EffectiveFor(const GameObject& obj);
};

}  // namespace th
