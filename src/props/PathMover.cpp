/*
 * OnCreated measures the offset once and OnFrame adds it to the target's current position.
 */
#include "props/PathMover.h"

#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Transform.h"

void PathMover::OnCreated() {
  th::GameObject* followed = target.get();
  if (!followed) {
    th::Log::Error("PathMover '{}': no target to follow; it stays where it is", gameObject().name());
    return;
  }
  offset = transform().position() - followed->transform().position();
  hasOffset_ = true;
}

void PathMover::OnFrame() {
  th::GameObject* followed = target.get();
  // Without a target at creation no offset was measured, so one assigned later is not followed.
  if (!followed || !hasOffset_) return;
  transform().setPosition(followed->transform().position() + offset);
}
