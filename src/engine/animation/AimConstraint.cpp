/*
 * Turns a bone so that its chosen local axis points at a target, by a weighted share of the needed
 * rotation. The component joins the animation system when created, and the system calls Solve
 * after the biped IK. The bone is guarded there, so the turn is undone before the next animation
 * step and does not add up.
 */
#include "platform/AimConstraint.h"

#include <algorithm>
#include <cmath>

#include "engine/animation/AnimationSystem.h"
#include "engine/animation/TwoBoneIK.h"
#include "engine/core/World.h"
#include "platform/GameObject.h"
#include "platform/HumanoidRig.h"
#include "platform/Transform.h"
#include "platform/TypeRegistry.h"

namespace th {

void AimConstraint::Register() {
  TypeRegistry::Get()
      .Register<AimConstraint>()
      .Field("target", &AimConstraint::target)
      .Field("bone", &AimConstraint::bone)
      .Field("axis", &AimConstraint::axis)
      .Field("weight", &AimConstraint::weight)
      .Field("clampAngle", &AimConstraint::clampAngle);
}

void AimConstraint::OnCreated() {
  AnimationSystem::Current().Add(AnimationSystem::Kind::Aim, *this);
}

void AimConstraint::OnDestroyed() {
  if (World* w = World::Current())
    if (AnimationSystem* s = AnimationSystem::Find(*w)) s->Remove(AnimationSystem::Kind::Aim, *this);
}

Transform* AimConstraint::Bone() {
  if (GameObject* b = bone.get()) return &b->transform();
  HumanoidRig* rig = gameObject().GetComponentInChildren<HumanoidRig>(true);
  return rig ? rig->GetBone(HumanBone::Head) : nullptr;
}

void AimConstraint::Solve() {
  GameObject* t = target.get();
  const float w = std::clamp(weight, 0.0f, 1.0f);
  if (!t || w <= 0 || glm::length(axis) < 1e-6f) return;
  Transform* b = Bone();
  if (!b) return;
  if (!(guardedBone_ == ObjectRef(&b->gameObject()))) {
    // A bone outside a rig is put back before the next animation step too.
    guardedBone_ = ObjectRef(&b->gameObject());
    AnimationSystem::Current().Guard(*b);
  }
  const Vec3 aim = glm::normalize(b->rotation() * axis);
  const Vec3 toTarget = t->transform().position() - b->position();
  if (glm::length(toTarget) < 1e-6f) return;
  Quat turn = TwoBoneIK::FromTo(aim, toTarget);
  // The w of a unit quaternion is the cosine of half its angle; abs takes the shorter way round,
  // giving 0 to 180 degrees.
  const float angle = glm::degrees(2.0f * std::acos(std::clamp(std::abs(turn.w), 0.0f, 1.0f)));
  const float limit = std::max(0.0f, clampAngle);
  float share = w;
  // The clamp comes first and the weight scales the clamped turn: 90 degrees needed, a limit of 60
  // and weight 0.5 give a share of 0.33, a turn of 30 degrees.
  if (angle > limit && angle > 1e-4f) share *= limit / angle;
  turn = glm::slerp(math::Identity(), turn, share);
  b->setRotation(turn * b->rotation());
}

}  // namespace th
