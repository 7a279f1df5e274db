/*
 * Picks the grip anchor by hand and then by reach, so left false with far true gives FarRightHand.
 */
#include "throwing/ThrowableItemData.h"

#include "platform/GameObject.h"

th::Transform* ThrowableItemData::GetHand(bool left, bool far) const {
  const th::ObjectRef& anchor = left ? (far ? FarLeftHand : LeftHand) : (far ? FarRightHand : RightHand);
  th::GameObject* obj = anchor.get();
  return obj ? &obj->transform() : nullptr;
}
