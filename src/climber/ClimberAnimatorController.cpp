/*
 * Turns the climber's steps into animator parameters. ClimbOut sets blockAnim, which nothing here
 * clears, and from then on hand changes and the charge, jump and hold triggers are dropped.
 * ToClimb, Die and the speed changes ignore that block.
 */
#include "climber/ClimberAnimatorController.h"

namespace TavloGames {

void ClimberAnimatorController::OnCreated() {
  if (_anim) return;
  _anim = gameObject().GetComponent<th::Animator>();
  if (!_anim) _anim = gameObject().GetComponentInChildren<th::Animator>();
}

void ClimberAnimatorController::ChangeHand(bool leftHand) {
  if (blockAnim || !_anim) return;
  _anim->SetBool("Left", leftHand);
}

void ClimberAnimatorController::Charge() {
  if (blockAnim || !_anim) return;
  _anim->SetTrigger("Charge");
}

void ClimberAnimatorController::Jump() {
  if (blockAnim || !_anim) return;
  _anim->SetTrigger("Jump");
}

void ClimberAnimatorController::Hold() {
  if (blockAnim || !_anim) return;
  _anim->SetTrigger("Hold");
}

void ClimberAnimatorController::PrepareToClimb() {
  if (_anim) _anim->SetBool("ToClimb", true);
}

void ClimberAnimatorController::ClimbOut() {
  if (!blockAnim) blockAnim = true;
}

void ClimberAnimatorController::Die() {
  if (_anim) _anim->SetTrigger("Die");
}

void ClimberAnimatorController::AdditiveFastJump() {
  // Five chained jumps take the speed from 1 to about 1.5, where it stops rising; EndFastJump
  // starts the count over.
  if (_anim && _anim->speed < 1.5f) _anim->speed += 0.1f;
}

void ClimberAnimatorController::EndFastJump() {
  if (_anim) _anim->speed = 1;
}

}  // namespace TavloGames
