#pragma once
// Placeholder: the class and the members other components call exist; its
// behaviour comes with its own subsystem.
#include "platform/Component.h"
#include "platform/GameObject.h"
#include "platform/Ref.h"

namespace TavloGames {

class ClimberAnimationEvents : public th::Component {
 public:
  static constexpr const char* kTypeName = "ClimberAnimationEvents";
  void Charged() {}
  void Jumped() {}
  void HoldItem() {}
  void Holded() {}
  void Died() {}
  void ClimbExitUp() {}
  void Dance_EndGame() {}
};

}  // namespace TavloGames
