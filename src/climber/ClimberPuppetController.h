#pragma once
// Placeholder: the class and the members other components call exist; its
// behaviour comes with its own subsystem.
#include "platform/Component.h"
#include "platform/GameObject.h"
#include "platform/Ref.h"

namespace TavloGames {

class ClimberPuppetController : public th::Component {
 public:
  static constexpr const char* kTypeName = "ClimberPuppetController";
  void Dead(bool /*left*/) {}
  th::Transform* GetPuppet() const { return nullptr; }
  void AddTorque() {}
};

}  // namespace TavloGames
