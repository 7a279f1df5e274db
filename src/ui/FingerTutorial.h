#pragma once
// A pointing finger that stays until the player has done what it points at,
// then hides for good: the climber climbing up to it, an enemy killed, or a
// spider knocked off (this finger trails the spider).
#include "platform/Component.h"
#include "platform/GameObject.h"
#include "platform/Math.h"
#include "platform/Ref.h"

namespace th {
class TypeRegistry;
}
namespace TavloGames {
void RegisterUITypes(th::TypeRegistry& r);
}

class Enemy;
class Spider;

class FingerTutorial : public th::Component {
 public:
  static constexpr const char* kTypeName = "FingerTutorial";

  // Enemy hint: hides once `enemy` is dead.
  bool useTut2 = false;
  th::Ref<Enemy> enemy;
  // Spider hint, before the enemy hint: trails `spider` until it is dead.
  bool useTut3 = false;
  th::Ref<Spider> spider;

  void OnCreated() override;
  void OnFrame() override;

 private:
  friend void TavloGames::RegisterUITypes(th::TypeRegistry& r);
  friend class FingerTutorialTestAccess;

  th::ObjectRef climber;
  // Finger minus spider at creation (spider hint).
  th::Vec3 offset{0, 0, 0};
};
