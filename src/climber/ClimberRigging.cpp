/*
 * Keeps each hand's IK effector on its target object and fades the effector's position weight in
 * or out. DoIK picks the reaching hand, releases the other and starts the fade; OnIKPass then
 * copies the targets' world position and rotation into the effectors on each pass. Weight changes
 * run as tweens recorded per hand, so that letting go can kill a running fade-in.
 */
#include "climber/ClimberRigging.h"

#include <algorithm>

#include "climber/ShoulderRotator.h"
#include "platform/Transform.h"

void ClimberRigging::OnCreated() {
  ik = gameObject().GetComponent<th::BipedIK>();
  rotator = gameObject().GetComponent<ShoulderRotator>();
}

// In the IK pass rather than after it, so the solve of this very frame
// reaches an anchor that moved this frame (a handhold on a belt).
void ClimberRigging::OnIKPass() {
  if (th::GameObject* target = rightHandTarget.get()) {
    if (th::IKEffector* e = Effector(false)) {
      e->position = target->transform().position();
      e->rotation = target->transform().rotation();
    }
  }
  if (th::GameObject* target = leftHandTarget.get()) {
    if (th::IKEffector* e = Effector(true)) {
      e->position = target->transform().position();
      e->rotation = target->transform().rotation();
    }
  }
}

void ClimberRigging::DoIK(bool left, th::Transform* hand) {
  if (ShoulderRotator* r = rotator.get()) {
    if (left)
      r->Onlyleft();
    else
      r->Onlyright();
    // Only x is replaced, by 0 for the left and -60.36 for the right unless level data says
    // otherwise; y and z keep their values.
    r->rotation.x = left ? rotateLeft : rotateRight;
  }
  if (left) {
    rightHandTarget = nullptr;
    OffRight();
    leftHandTarget = hand ? &hand->gameObject() : nullptr;
    if (th::HandPoser* poser = leftHandPoser.get()) poser->setPoseRoot(hand);
  } else {
    leftHandTarget = nullptr;
    OffLeft();
    rightHandTarget = hand ? &hand->gameObject() : nullptr;
    if (th::HandPoser* poser = rightHandPoser.get()) poser->setPoseRoot(hand);
  }
  OpenEffector(left);
}

void ClimberRigging::OpenEffector(bool left) {
  TweenWeight(left, 1, 0.25f);
}

void ClimberRigging::OffLeft() {
  // A fade-in left running would write the same weight as the fade-out.
  StopWeightTweens(true);
  TweenWeight(true, 0, 0.1f);
}

void ClimberRigging::OffRight() {
  rightHandTarget = nullptr;
  StopWeightTweens(false);
  TweenWeight(false, 0, 0.1f);
}

void ClimberRigging::OffAll() {
  OffLeft();
  OffRight();
}

th::IKEffector* ClimberRigging::Effector(bool left) const {
  th::BipedIK* solver = ik.get();
  if (!solver) return nullptr;
  return left ? &solver->solver.leftHandEffector : &solver->solver.rightHandEffector;
}

void ClimberRigging::TweenWeight(bool left, float to, float duration) {
  if (!Effector(left)) return;
  // Through the checked reference: the tween may outlive the solver.
  th::Ref<th::BipedIK> solver = ik;
  // Looks the weight up afresh on each call and yields null once the solver is gone; the getter
  // then reads 0 and the setter does nothing.
  auto weight = [solver, left]() -> float* {
    th::BipedIK* s = solver.get();
    if (!s) return nullptr;
    return left ? &s->solver.leftHandEffector.positionWeight : &s->solver.rightHandEffector.positionWeight;
  };
  th::Tween t = th::Tweens::To(
                    [weight] {
                      float* w = weight();
                      return w ? *w : 0.0f;
                    },
                    [weight](float v) {
                      if (float* w = weight()) *w = v;
                    },
                    to, duration)
                    .SetTarget(&gameObject());
  auto& list = left ? leftWeightTweens : rightWeightTweens;
  // Finished tweens are dropped here, so the list does not grow with each grab.
  std::erase_if(list, [](const th::Tween& old) { return !old.IsActive(); });
  list.push_back(t);
}

void ClimberRigging::StopWeightTweens(bool left) {
  auto& list = left ? leftWeightTweens : rightWeightTweens;
  for (th::Tween& t : list) t.Kill();
  list.clear();
}
