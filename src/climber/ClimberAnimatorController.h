#pragma once
// The climber's animation driver: sets the state machine's parameters and
// playback speed. Once the climb-out begins it is blocked for good, and the
// step triggers (hand, charge, jump, hold) no longer reach the state machine.
#include "platform/Animator.h"
#include "platform/Component.h"
#include "platform/GameObject.h"
#include "platform/Ref.h"

namespace th {
class TypeRegistry;
}
namespace TavloGames {
void RegisterClimberTypes(th::TypeRegistry& r);
}

namespace TavloGames {

class ClimberAnimatorController : public th::Component {
 public:
  static constexpr const char* kTypeName = "ClimberAnimatorController";

  // Level data; when missing, the animator on this object or below it.
  th::Ref<th::Animator> _anim;

  void ChangeHand(bool leftHand);
  void Charge();
  void Jump();
  void Hold();
  void PrepareToClimb();
  void ClimbOut();
  void Die();
  // Chained jumps play faster, up to 1.5.
  void AdditiveFastJump();
  void EndFastJump();

  void OnCreated() override;

 private:
  friend void RegisterClimberTypes(th::TypeRegistry& r);
  friend class ClimberAnimatorControllerTestAccess;
  bool blockAnim = false;
};

}  // namespace TavloGames
