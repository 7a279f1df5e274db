#pragma once
// Placeholder: the class and the members other components call exist; its
// behaviour comes with its own subsystem.
#include <string>

#include "platform/Component.h"
#include "platform/GameObject.h"
#include "platform/Ref.h"
#include "throwing/ThrowableItemData.h"

namespace TavloGames {

class ThrowableItem : public th::Component {
 public:
  static constexpr const char* kTypeName = "ThrowableItem";
  bool IsEndPoint = false;
  bool IsPlaced = false;
  bool IsOnConveyor = false;
  bool isComingForSpider = false;
  bool dead = false;
  std::string triggeredTag;
  bool IsPlayerHoldMe() const { return isPlayerHoldMe_; }
  void SetIsPlayerHoldMe(bool value) { isPlayerHoldMe_ = value; }
  ThrowableItemData* GetData() const { return nullptr; }
  void ChangeItemRuntime(int /*type*/) {}
  bool CheckForCollider() { return true; }
  void Fall() {}
  void Placed() {}
  void CharacterHoldMe(bool /*left*/) {}

 private:
  bool isPlayerHoldMe_ = false;
};

}  // namespace TavloGames
