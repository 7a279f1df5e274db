#pragma once
// Placeholder: the class and the members other components call exist; its
// behaviour comes with its own subsystem.
#include "platform/Component.h"
#include "platform/GameObject.h"
#include "platform/Ref.h"

namespace TavloGames {

class ClimberAnimatorController : public th::Component {
 public:
  static constexpr const char* kTypeName = "ClimberAnimatorController";
  void ChangeHand(bool /*leftHand*/) {}
  void Charge() {}
  void Jump() {}
  void Hold() {}
  void PrepareToClimb() {}
  void ClimbOut() {}
  void Die() {}
  void AdditiveFastJump() {}
  void EndFastJump() {}
};

}  // namespace TavloGames
