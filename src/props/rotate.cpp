#include "props/rotate.h"

#include "platform/Math.h"
#include "platform/Transform.h"

void rotate::OnFrame() {
  // On the left of the current rotation: the turn is about the world axes, z first, then x, then y.
  th::Transform& t = transform();
  t.setRotation(th::math::Euler(th::Vec3(XSpeed, YSpeed, ZSpeed)) * t.rotation());
}
