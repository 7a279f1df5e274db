/*
 * Moves one object by whichever motion was asked for last: the endless per-frame follow of the
 * rest point, or a one-second tween. Each request first stops the object's tweens and this
 * component's routines, since two writers of one position would fight.
 */
#include "climber/ClimberHeadController.h"

#include "platform/Transform.h"
#include "platform/Tween.h"

void ClimberHeadController::OnCreated() {
  if (th::GameObject* rest = headRig.get()) transform().setPosition(rest->transform().position());
  // The stabiliser is made afresh by each Stabilize; it holds no state.
  headStabilizerRoutine = {};
}

void ClimberHeadController::StopAll() {
  th::Tweens::Kill(gameObject());
  th::StopAllRoutines(*this);
}

void ClimberHeadController::Stabilize() {
  StopAll();
  headStabilizerRoutine = th::StartRoutine(*this, Stabilizer());
}

void ClimberHeadController::LookToFarObject(const th::Vec3& pos) {
  StopAll();
  th::Tweens::Move(gameObject(), th::Vec3(pos.x, pos.y - 0.6f, pos.z), 1.0f);
}

th::Routine ClimberHeadController::Stabilizer() {
  for (;;) {
    if (th::GameObject* rest = headRig.get()) transform().setPosition(rest->transform().position());
    co_await th::WaitFrame{};
  }
}
