/*
 * Hooks the IK solver's post-solve callback and turns the shoulders chosen by the left and right
 * flags. The nested solve fires the same callback, so a one-shot flag lets that call pass; without
 * it the turn would recurse without end.
 */
#include "climber/ShoulderRotator.h"

#include "platform/GameObject.h"
#include "platform/Transform.h"

void ShoulderRotator::Onlyleft() {
  left = true;
  right = false;
}

void ShoulderRotator::Onlyright() {
  right = true;
  left = false;
}

void ShoulderRotator::OnCreated() {
  th::BipedIK* ik = gameObject().GetComponent<th::BipedIK>();
  ik_ = ik;
  if (ik) callback_ = ik->solver.OnPostUpdate.Add([this] { AfterSolve(); });
}

void ShoulderRotator::OnDestroyed() {
  // The solver may already be gone, hence the checked reference.
  if (th::BipedIK* ik = ik_.get()) ik->solver.OnPostUpdate.Remove(callback_);
}

void ShoulderRotator::AfterSolve() {
  th::BipedIK* ik = ik_.get();
  if (!ik || ik->solver.IKPositionWeight <= 0) return;
  if (skip) {
    skip = false;
    return;
  }
  const th::Quat turn = th::math::Euler(rotation);
  for (bool side : {true, false}) {
    if (side ? !left : !right) continue;
    if (th::Transform* shoulder = ik->solver.ArmParent(side)) shoulder->setRotation(turn * shoulder->rotation());
  }
  skip = true;
  ik->solver.Update();
}
