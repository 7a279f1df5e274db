/*
 * Copies two target objects' world position and rotation onto the hand effectors at full weight in
 * the late frame step. Without a solver nothing happens, and a missing target leaves that hand's
 * effector as it was.
 */
#include "climber/ClimberTest.h"

#include "platform/Transform.h"

namespace TavloGames {

namespace {
void ClimberTestPin(th::IKEffector& effector, const th::GameObject& target) {
  effector.position = target.transform().position();
  effector.rotation = target.transform().rotation();
  effector.positionWeight = 1;
  effector.rotationWeight = 1;
}
}  // namespace

void ClimberTest::OnLateFrame() {
  th::BipedIK* solver = ik.get();
  if (!solver) return;
  if (th::GameObject* target = rightHandTarget.get()) ClimberTestPin(solver->solver.rightHandEffector, *target);
  if (th::GameObject* target = leftHandTarget.get()) ClimberTestPin(solver->solver.leftHandEffector, *target);
}

}  // namespace TavloGames
