#pragma once
// Placeholder: the class and the members other components call exist; its
// behaviour comes with its own subsystem.
#include "platform/Component.h"
#include "platform/GameObject.h"
#include "platform/Math.h"
#include "platform/Ref.h"

class ThrowableItemData : public th::Component {
 public:
  static constexpr const char* kTypeName = "ThrowableItemData";
  th::ObjectRef LeftHand, RightHand, FarLeftHand, FarRightHand;
  float OffsetX = 0, OffsetY = 0;
  th::Transform* GetHand(bool /*left*/, bool /*far*/) const { return nullptr; }
  th::Vec2 GetOffset() const { return {0, 0}; }
};
