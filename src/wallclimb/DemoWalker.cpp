/*
 * Drives the body's velocity from the stick each frame and keeps the walking animation in step
 * with it.
 */
#include "wallclimb/DemoWalker.h"

#include <cmath>

#include "platform/GameObject.h"
#include "platform/Input.h"
#include "platform/Transform.h"

void DemoWalker::OnFirstFrame() {
  body_ = gameObject().GetComponent<th::Rigidbody>();
  animator_ = gameObject().GetComponent<th::Animator>();
}

void DemoWalker::OnFrame() {
  th::Rigidbody* body = body_.get();
  if (!body) return;
  const float stick = th::Input::GetAxis("Vertical");
  th::Vec3 velocity = transform().forward() * (speed * stick);
  // Keeps the vertical speed physics has built up, so falling goes on while walking.
  velocity.y = body->velocity().y;
  body->setVelocity(velocity);
  // Friction under the feet would tip the upright body over.
  body->setAngularVelocity({0, 0, 0});
  if (th::Animator* animator = animator_.get()) animator->SetBool("Walking", std::fabs(stick) > 0.1f);
}

void DemoWalker::OnDisabled() {
  // OnFrame no longer updates the flag once disabled, so it is cleared here.
  if (th::Animator* animator = animator_.get()) animator->SetBool("Walking", false);
}
