/*
 * Moves the camera vertically toward the object in target, closing part of the gap each frame.
 * Create has to run first, because OnFrame waits for both a linked climber and a target.
 * PlayerDead and Finisher then swap the target, while tweens on offSet and FollowSpeed soften the
 * start and the switch to the ragdoll.
 */
#include "camera/CameraFollower.h"

#include <algorithm>

#include "platform/Time.h"
#include "platform/Transform.h"
#include "platform/Tween.h"

namespace {
th::GameObject* CameraFollowerObjectOf(th::Transform* t) {
  return t ? &t->gameObject() : nullptr;
}
}  // namespace

void CameraFollower::OnCreated() {
  Instance = this;
}

void CameraFollower::Create(th::Transform* trns, th::Transform* playerHips) {
  playerAnimatorTarget = CameraFollowerObjectOf(trns);
  playerRagdollTarget = CameraFollowerObjectOf(playerHips);
  // With the default ek_Y_Offset, the offset starts at 0.6 and eases down to 0.3.
  offSet = 0.3f + ek_Y_Offset;
  th::Ref<CameraFollower> self(this);
  th::Tweens::To([self] { return self ? self->offSet : 0.0f; },
                 [self](float v) {
                   if (self) self->offSet = v;
                 },
                 0.3f, 4.0f)
      .SetTarget(&gameObject());
  FollowSpeed = 9;
  target = playerAnimatorTarget;
}

void CameraFollower::PlayerDead() {
  target = playerRagdollTarget;
  th::Ref<CameraFollower> self(this);
  th::Tweens::To([self] { return self ? self->FollowSpeed : 0.0f; },
                 [self](float v) {
                   if (self) self->FollowSpeed = v;
                 },
                 RagdollFollowSpeed, 1.5f)
      .SetTarget(&gameObject());
}

void CameraFollower::Finisher(th::Transform* playerHead) {
  // A null head empties target, and OnFrame then leaves the camera where it is.
  target = CameraFollowerObjectOf(playerHead);
  offSet_2_vector = th::Vec3(0, 0.75f, 0);
  useOffset_2 = true;
}

void CameraFollower::OnFrame() {
  th::GameObject* follow = target.get();
  if (!playerAnimatorTarget || !follow) return;
  const th::Vec3 position = transform().position();
  const float height = follow->transform().position().y + offSet + (useOffset_2 ? offSet_2_vector.y : 0.0f);
  const th::Vec3 desired(position.x, height, position.z);
  // At 60 frames a second and FollowSpeed 9, f is 0.15; the clamp at 1 keeps a long frame from
  // overshooting.
  const float f = std::clamp(th::Time::DeltaTime() * FollowSpeed, 0.0f, 1.0f);
  transform().setPosition(position + (desired - position) * f);
}
