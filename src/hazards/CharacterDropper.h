#pragma once
// An enemy's hit zone: the climber's body ("Player") entering its trigger or
// touching its collider asks the enemy to kill the climber.
#include "platform/Component.h"
#include "platform/GameObject.h"
#include "platform/Ref.h"

class Enemy;

class CharacterDropper : public th::Component {
 public:
  static constexpr const char* kTypeName = "CharacterDropper";

  void OnTriggerEnter(th::Collider& other) override;
  void OnCollisionEnter(th::Collider& other) override;

 private:
  // The first Enemy on this object or above it.
  Enemy* enemy() const;
  void Touched(th::Collider& other);
};
