/*
 * Lists the climber's components with the type registry, together with the fields and operations
 * that can be reached by name. The strings are the contract: a member may be renamed in C++ while
 * its string stays, but a changed string breaks whatever uses the name, such as level data or a
 * delayed call. Each Required belongs to the Field just before it.
 */
#include "climber/ClimberTypes.h"

#include "climber/Climber.h"
#include "climber/ClimberAnimationEvents.h"
#include "climber/ClimberAnimatorController.h"
#include "climber/ClimberHeadController.h"
#include "climber/ClimberPuppetController.h"
#include "climber/ClimberRigging.h"
#include "climber/ClimberTest.h"
#include "climber/ShoulderRotator.h"
#include "platform/TypeRegistry.h"

namespace TavloGames {

// A friend of the classes whose private members appear here, which is why it can take the address
// of headRig, puppet and AddTorque.
void RegisterClimberTypes(th::TypeRegistry& r) {
  r.Register<Climber>()
      .Field("OffsetLeftHand", &Climber::OffsetLeftHand)
      .Field("OffsetRightHand", &Climber::OffsetRightHand)
      .Field("leftHand", &Climber::leftHand)
      .Required()
      .Field("rightHand", &Climber::rightHand)
      .Required()
      .Field("blockRayLayerMask", &Climber::blockRayLayerMask)
      .Field("maxJump_Y", &Climber::maxJump_Y)
      .Field("playerHips", &Climber::playerHips)
      .Required()
      .Field("head", &Climber::head)
      .Required()
      .Field("capsuleCollider", &Climber::capsuleCollider)
      .Field("IsJumpable", &Climber::IsJumpable)
      .Field("Near_X_Offset", &Climber::Near_X_Offset)
      .Field("Near_Y_Offset", &Climber::Near_Y_Offset)
      .Field("applyIk", &Climber::applyIk)
      .Op("CheckForJumpOnConveyor", &Climber::CheckForJumpOnConveyor)
      .Op("Jump", &Climber::Jump)
      .Op("AnimateItem", &Climber::AnimateItem)
      .Op("HoldCompleted", &Climber::HoldCompleted)
      .Op("ColliderCollisionedClimbOut", &Climber::ColliderCollisionedClimbOut)
      .Op("Die", &Climber::Die)
      .Op("Ragdoll", &Climber::Ragdoll)
      .Op("EndGame", &Climber::EndGame)
      .Op("FinishGame", &Climber::FinishGame);
  // ChangeHand and Die have no entry, so neither can be called by name through this list. The
  // blockAnim flag is runtime state and is not offered as a field.
  r.Register<ClimberAnimatorController>()
      .Field("_anim", &ClimberAnimatorController::_anim)
      .Op("Charge", &ClimberAnimatorController::Charge)
      .Op("Jump", &ClimberAnimatorController::Jump)
      .Op("Hold", &ClimberAnimatorController::Hold)
      .Op("PrepareToClimb", &ClimberAnimatorController::PrepareToClimb)
      .Op("ClimbOut", &ClimberAnimatorController::ClimbOut)
      .Op("AdditiveFastJump", &ClimberAnimatorController::AdditiveFastJump)
      .Op("EndFastJump", &ClimberAnimatorController::EndFastJump);
  // Operations only. Animator sends each clip event to its object by operation name, so these
  // strings have to match the names written in the clips.
  r.Register<ClimberAnimationEvents>()
      .Op("Charged", &ClimberAnimationEvents::Charged)
      .Op("Jumped", &ClimberAnimationEvents::Jumped)
      .Op("HoldItem", &ClimberAnimationEvents::HoldItem)
      .Op("Holded", &ClimberAnimationEvents::Holded)
      .Op("Died", &ClimberAnimationEvents::Died)
      .Op("ClimbExitUp", &ClimberAnimationEvents::ClimbExitUp)
      .Op("Dance_EndGame", &ClimberAnimationEvents::Dance_EndGame);
  // The posers come from data, while the IK solver and the shoulder rotator are looked up on the
  // same object in OnCreated and so need no field.
  r.Register<ClimberRigging>()
      .Field("leftHandPoser", &ClimberRigging::leftHandPoser)
      .Required()
      .Field("rightHandPoser", &ClimberRigging::rightHandPoser)
      .Required()
      .Field("rotateLeft", &ClimberRigging::rotateLeft)
      .Field("rotateRight", &ClimberRigging::rotateRight)
      .Op("OffAll", &ClimberRigging::OffAll);
  r.Register<ShoulderRotator>()
      .Field("left", &ShoulderRotator::left)
      .Field("right", &ShoulderRotator::right)
      .Field("rotation", &ShoulderRotator::rotation)
      .Op("Onlyleft", &ShoulderRotator::Onlyleft)
      .Op("Onlyright", &ShoulderRotator::Onlyright);
  r.Register<ClimberHeadController>()
      .Field("headRig", &ClimberHeadController::headRig)
      .Required()
      .Op("Stabilize", &ClimberHeadController::Stabilize);
  // AddTorque is private yet listed, because Dead asks for it by this very string; the two have to
  // change together.
  r.Register<ClimberPuppetController>()
      .Field("puppet", &ClimberPuppetController::puppet)
      .Required()
      .Field("TopSpineBody", &ClimberPuppetController::TopSpineBody)
      .Required()
      .Field("BodyForce", &ClimberPuppetController::BodyForce)
      .Op("Dead", &ClimberPuppetController::Dead)
      .Op("Alive", &ClimberPuppetController::Alive)
      .Op("AddTorque", &ClimberPuppetController::AddTorque);
  r.Register<ClimberTest>()
      .Field("ik", &ClimberTest::ik)
      .Field("leftHandTarget", &ClimberTest::leftHandTarget)
      .Field("rightHandTarget", &ClimberTest::rightHandTarget);
}

}  // namespace TavloGames
