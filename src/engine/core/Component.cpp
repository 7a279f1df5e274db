/*
 * Connects a component to its owner object and the current world. Enabled changes are reported to
 * the world, operations are found by name in the type's table and called at once, and delayed
 * calls are handed to the world's scheduler.
 */
#include "platform/Component.h"

#include "engine/core/Scheduler.h"
#include "engine/core/World.h"
#include "platform/GameObject.h"
#include "platform/TypeRegistry.h"

namespace th {

Transform& Component::transform() const {
  return owner_->transform();
}

void Component::setEnabled(bool enabled) {
  if (enabled == enabled_) return;
  // Must be read before the flag changes, so that the world can tell a real change of state from
  // one hidden by an inactive parent.
  const bool wasActive = isActiveAndEnabled();
  enabled_ = enabled;
  World::Current()->OnEnabledChanged(*this, wasActive);
}

bool Component::isActiveAndEnabled() const {
  return enabled_ && owner_->activeInHierarchy();
}

bool Component::Call(std::string_view operation, const OpArg& arg) {
  const OpInfo* op = type_ ? type_->FindOperation(operation) : nullptr;
  if (!op) return false;
  op->call(*this, arg);
  return true;
}

void Component::Invoke(std::string_view operation, float delaySeconds, const OpArg& arg) {
  World::Current()->scheduler().Invoke(*this, std::string(operation), delaySeconds, arg);
}
void Component::CancelInvoke() {
  // The empty name matches every operation, so all pending calls of this component go.
  World::Current()->scheduler().CancelInvoke(*this, {});
}
void Component::CancelInvoke(std::string_view operation) {
  World::Current()->scheduler().CancelInvoke(*this, operation);
}
bool Component::IsInvoking(std::string_view operation) const {
  return World::Current()->scheduler().IsInvoking(*this, operation);
}

}  // namespace th
