#pragma once
// One handhold skin variant's grip data: where the climber's hands go on it
// after a near or a far jump, and how far its body sits off the handhold.
#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Ref.h"

namespace th {
class Transform;
}

class ThrowableItemData : public th::Component {
 public:
  static constexpr const char* kTypeName = "ThrowableItemData";

  th::ObjectRef LeftHand;
  th::ObjectRef RightHand;
  th::ObjectRef FarLeftHand;
  th::ObjectRef FarRightHand;
  float OffsetX = 0;
  float OffsetY = 0;

  // Null only when the anchor's object is gone; level data must set all four.
  th::Transform* GetHand(bool left, bool far) const;
  th::Vec2 GetOffset() const { return {OffsetX, OffsetY}; }
};
