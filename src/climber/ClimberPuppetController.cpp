/*
 * Switches a physics puppet between death and life. Dying makes it active and dead, then requests
 * an impulse by operation name; reviving puts it back to kinematic. Without a puppet the state
 * changes are skipped, but the push is still requested, after 0.01 s.
 */
#include "climber/ClimberPuppetController.h"

#include "platform/Log.h"

namespace TavloGames {

th::Transform* ClimberPuppetController::GetPuppet() const {
  th::Puppet* p = puppet.get();
  return p ? &p->root() : nullptr;
}

void ClimberPuppetController::Dead(bool /*left*/) {
  th::Log::Info("ClimberPuppetController : Dead");
  th::Puppet* p = puppet.get();
  if (p) {
    p->setMode(th::PuppetMode::Active);
    p->setState(th::PuppetState::Dead);
  }
  // The push waits until the muscles have let go.
  Invoke("AddTorque", (p ? p->killDuration : 0.0f) + 0.01f);
}

void ClimberPuppetController::AddTorque() {
  if (th::Rigidbody* body = TopSpineBody.get()) body->AddForce(th::Vec3(0, 0, -BodyForce), th::ForceMode::Impulse);
}

void ClimberPuppetController::Alive() {
  if (th::Puppet* p = puppet.get()) {
    p->setState(th::PuppetState::Alive);
    p->setMode(th::PuppetMode::Kinematic);
  }
}

}  // namespace TavloGames
