#pragma once
// A one-shot zone: the first collider with "Player" in its tag that enters
// raises Triggered (bound in level data, usually to a projectile's Send or a
// spider group's Triggered) and removes the zone.
#include "platform/Collider.h"
#include "platform/Component.h"
#include "platform/ConfigurableEvent.h"

class ProjectileTrigger : public th::Component {
 public:
  static constexpr const char* kTypeName = "ProjectileTrigger";

  th::ConfigurableEvent Triggered;

  void OnTriggerEnter(th::Collider& other) override;
};
