#pragma once
// Placeholder: the class and the members other components call exist; its
// behaviour comes with its own subsystem.
#include "platform/Component.h"
#include "platform/GameObject.h"
#include "platform/Ref.h"
#include "throwing/ThrowableItem.h"

class Climber : public th::Component {
 public:
  static constexpr const char* kTypeName = "Climber";
  th::Transform* GetHand() const { return nullptr; }
  th::Transform* GetRagdollTarget() const { return nullptr; }
  void OnItemPlaced(TavloGames::ThrowableItem* /*item*/) {}
  void CheckForJumpOnConveyor() {}
  void Jump() {}
  void AnimateItem() {}
  void HoldCompleted() {}
  void ColliderCollisionedClimbOut() {}
  void Die() {}
  void Ragdoll() {}
  void EndGame() {}
  th::Transform* normalParent() const { return normalParent_.get() ? &normalParent_->transform() : nullptr; }
  void setNormalParent(th::Transform* t) { normalParent_ = t ? &t->gameObject() : nullptr; }
  bool IsOnConveyor() const { return isOnConveyor_; }
  void SetIsOnConveyor(bool value) { isOnConveyor_ = value; }
  bool currentlyAnimatingToJump = false;
  bool IsDead = false;
  th::ObjectRef head;

 private:
  th::ObjectRef normalParent_;
  bool isOnConveyor_ = false;
};
