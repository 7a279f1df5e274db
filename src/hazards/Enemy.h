#pragma once
// A stick-wielding character on the wall. Its hit zones (CharacterDropper)
// kill the climber on contact while it lives; a handhold thrown at it kills
// it: its ragdoll goes limp and is pushed off the wall 0.15 s later.
#include <vector>

#include "platform/Component.h"
#include "platform/GameObject.h"
#include "platform/Puppet.h"
#include "platform/Ref.h"
#include "platform/Rigidbody.h"

namespace th {
class TypeRegistry;
}
namespace TavloGames {
void RegisterHazardTypes(th::TypeRegistry& r);
}

namespace th {
class Animator;
}  // namespace th

class Enemy : public th::Component {
 public:
  static constexpr const char* kTypeName = "Enemy";

  // The side it is set up for: picks the pose and which stick, block and
  // scanner are on.
  bool left = false;
  th::ObjectRef HeadTransform;
  th::ObjectRef rightScanner;  // on when `left`
  th::ObjectRef leftScanner;   // on when not `left`
  // Switched off when it dies.
  std::vector<th::ObjectRef> offObjects;
  // Size of the push off the wall at death.
  float Force = 100;
  bool dead = false;

  // From a hit zone: kills the climber unless this enemy is dead.
  void Kill();
  // Unguarded: every hit repeats the steps and pushes the body again.
  void Die();
  // Reached by name from the enemy's animation data.
  void OffRagdoll();

  void OnCreated() override;
  void OnFirstFrame() override;

 private:
  friend void TavloGames::RegisterHazardTypes(th::TypeRegistry& r);
  friend class EnemyTestAccess;

  void OnRagdoll();
  // Reached only by the delayed call "AddTorque": the push out of the wall.
  void AddTorque();
  th::Animator* anim() const;
  void GoLimp();

  th::Ref<th::Puppet> puppet;
  th::ObjectRef LeftStick;   // on when not `left`
  th::ObjectRef RightStick;  // on when `left`
  th::ObjectRef LeftBlock;   // on when `left`
  th::ObjectRef RightBlock;  // on when not `left`
  th::Ref<th::Rigidbody> m_RigidBody;
};
