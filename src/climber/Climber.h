#pragma once
// The climbing character's brain: picks the next handhold in reach and runs
// charge -> jump -> hold toward it. The clips' events advance the steps
// (ClimberAnimationEvents); the jump itself is a position tween.
#include "platform/CapsuleCollider.h"
#include "platform/Component.h"
#include "platform/GameObject.h"
#include "platform/Math.h"
#include "platform/Ref.h"
#include "throwing/ThrowableItem.h"

namespace th {
class TypeRegistry;
}
namespace TavloGames {
void RegisterClimberTypes(th::TypeRegistry& r);
}

class ClimberRigging;
class ClimberHeadController;
namespace TavloGames {
class ClimberAnimatorController;
class ClimberPuppetController;
class ThrowerController;
}  // namespace TavloGames

class Climber : public th::Component {
 public:
  static constexpr const char* kTypeName = "Climber";

  // From a handhold to the climber's root when that hand holds it.
  th::Vec2 OffsetLeftHand{0, 0};
  th::Vec2 OffsetRightHand{0, 0};
  // Greatest rise from the current handhold to the next.
  float maxJump_Y = 1;
  th::ObjectRef playerHips;  // the ragdoll's hips, for the camera
  th::ObjectRef head;        // camera target during the climb-out
  // The body collider; looked up on this object on first use when unset.
  th::Ref<th::CapsuleCollider> capsuleCollider;
  // Cleared for good by the top trigger.
  bool IsJumpable = true;
  // From a charge until the hand takes the new handhold; conveyors read it.
  bool currentlyAnimatingToJump = false;
  // Extra shift of the jump target on a near jump: x for the left hand, y for the right.
  th::Vec2 Near_X_Offset{0, 0};
  th::Vec2 Near_Y_Offset{0.08f, 0.08f};
  bool applyIk = false;
  bool IsDead = false;

  // The hand of the latest hold.
  th::Transform* GetHand() const;
  th::Transform* GetRagdollTarget() const;
  void OnOffCapsuleCollider(bool on);
  // A conveyor carrying the held handhold asks every frame.
  void CheckForJumpOnConveyor();
  // Listener of the thrower's onItemPlaced; the argument is not used.
  void OnItemPlaced(TavloGames::ThrowableItem* lastitem);

  void Charge(TavloGames::ThrowableItem* item);
  void Jump();
  void Hold(TavloGames::ThrowableItem* item);
  void AnimateItem();
  void HoldCompleted();
  // The top trigger: no further step of the cycle does anything.
  void ColliderCollisionedClimbOut();
  void EndGame();
  void Die();
  void Ragdoll();

  // The character root a conveyor carries: the parent at start-up.
  th::Transform* normalParent() const { return normalParent_.get() ? &normalParent_->transform() : nullptr; }
  void setNormalParent(th::Transform* t) { normalParent_ = t ? &t->gameObject() : nullptr; }
  bool IsOnConveyor() const { return isOnConveyor_; }
  void SetIsOnConveyor(bool value) { isOnConveyor_ = value; }

  void OnCreated() override;
  void OnFirstFrame() override;
  void OnDestroyed() override;

 private:
  friend void TavloGames::RegisterClimberTypes(th::TypeRegistry& r);
  friend class ClimberTestAccess;

  void CheckForJump(bool checkForFast);
  // Reached only by the delayed call "FinishGame".
  void FinishGame();

  TavloGames::ThrowableItem* lastItem() const { return lastItem_.get(); }
  void setLastItem(TavloGames::ThrowableItem* item) { lastItem_ = item; }

  bool currentLeft = false;
  th::ObjectRef leftHand;
  th::ObjectRef rightHand;
  int blockRayLayerMask = 0;
  th::Ref<ClimberRigging> rigging;
  th::Ref<TavloGames::ClimberAnimatorController> animatorController;
  th::Ref<TavloGames::ClimberPuppetController> puppetController;
  th::Ref<ClimberHeadController> headController;
  bool isAnimatonEnded = true;
  th::Ref<TavloGames::ThrowableItem> lastItem_;
  th::Vec2 GettedOffset{0, 0};
  bool near = false;
  th::ObjectRef normalParent_;
  bool isOnConveyor_ = false;
  th::Ref<TavloGames::ThrowerController> listeningTo_;  // whose onItemPlaced calls us
};
