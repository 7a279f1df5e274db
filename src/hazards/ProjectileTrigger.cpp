#include "hazards/ProjectileTrigger.h"

#include <string>

#include "platform/GameObject.h"
#include "platform/Scene.h"

void ProjectileTrigger::OnTriggerEnter(th::Collider& other) {
  if (other.gameObject().tag().find("Player") == std::string::npos) return;
  if (!Triggered.bindings().empty() || Triggered.listenerCount() > 0) Triggered.Invoke();
  // Marked at once, so the climber's other colliders entering in the same
  // step find the zone gone.
  th::Scene::Destroy(gameObject());
}
