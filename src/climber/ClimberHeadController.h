#pragma once
// Placeholder: the class and the members other components call exist; its
// behaviour comes with its own subsystem.
#include "platform/Component.h"
#include "platform/GameObject.h"
#include "platform/Math.h"
#include "platform/Ref.h"

class ClimberHeadController : public th::Component {
 public:
  static constexpr const char* kTypeName = "ClimberHeadController";
  void Stabilize() {}
  void LookToFarObject(const th::Vec3& /*pos*/) {}
};
