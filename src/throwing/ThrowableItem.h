#pragma once
// One handhold: thrown onto the wall, grabbed by the climber, possibly caught
// by a spider or an enemy in flight, and able to drop off as a physical body.
// The level's end point is a ThrowableItem too; it ignores most of this.
#include <string>
#include <vector>

#include "platform/Animator.h"
#include "platform/Collider.h"
#include "platform/Component.h"
#include "platform/Ref.h"
#include "throwing/ThrowableItemData.h"

namespace th {
class TypeRegistry;
}

namespace TavloGames {

void RegisterThrowingTypes(th::TypeRegistry& r);

class ThrowableItem : public th::Component {
 public:
  static constexpr const char* kTypeName = "ThrowableItem";

  bool IsEndPoint = false;
  // 1-based variant of Items whose grip data GetData returns, whatever skin is shown.
  int itemType = 1;
  bool IsPlaced = false;
  bool IsOnConveyor = false;
  bool isComingForSpider = false;
  bool dead = false;
  // The latest CheckForCollider query.
  std::vector<th::Ref<th::Collider>> colliders;
  int colliderCount = 0;
  // Tag of the latest non-wall object the trigger touched in flight.
  std::string triggeredTag;

  bool IsPlayerHoldMe() const { return isPlayerHoldMe_; }
  void SetIsPlayerHoldMe(bool value) { isPlayerHoldMe_ = value; }

  // End point: its own data; otherwise variant itemType. A bad itemType falls
  // back to variant 0 (logged when the handhold is created); null without variants.
  ThrowableItemData* GetData() const;
  void ChangeItemRuntime(int type);
  // True when no block, enemy, spider or unjumpable surface lies within 0.12.
  bool CheckForCollider();
  void Fall();
  void Placed();
  // The grabbed animation is named after the mirror of the hand: left plays "Right".
  void CharacterHoldMe(bool left);

  void OnCreated() override;
  void OnTriggerEnter(th::Collider& other) override;

 private:
  friend void RegisterThrowingTypes(th::TypeRegistry& r);
  void ItemChanged_Editor();
  void PlacedCompleted();
  void PlayTrigger(const char* trigger);
  void RemoveFromThrower();

  std::vector<th::Ref<ThrowableItemData>> Items;
  th::Ref<th::Animator> _anim;
  bool isPlayerHoldMe_ = false;
};

}  // namespace TavloGames
