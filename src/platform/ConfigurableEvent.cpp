/*
 * Runs an event's level bindings and then the listeners added by code. The receiver is looked up
 * again on each Invoke, so a binding follows components as the target gains or loses them.
 */
#include "platform/ConfigurableEvent.h"

#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/TypeRegistry.h"

namespace th {

Component* ConfigurableEvent::FindReceiver(const EventBinding& binding) {
  GameObject* obj = binding.target.get();
  if (!obj) return nullptr;
  for (Component* c : obj->components()) {
    const TypeInfo* type = c->type();
    if (!type) continue;
    if (!binding.component.empty() && !type->IsA(binding.component)) continue;
    if (type->FindOperation(binding.operation)) return c;
  }
  return nullptr;
}

void ConfigurableEvent::Invoke() {
  // By index over a copy of each binding: an operation may add bindings.
  const size_t count = bindings_.size();
  // The count is taken before the loop, so with two bindings, a third one added by the first waits
  // for the next Invoke. The check against the current size stops the loop if an operation shrinks
  // the list.
  for (size_t i = 0; i < count && i < bindings_.size(); ++i) {
    const EventBinding binding = bindings_[i];
    GameObject* obj = binding.target.get();
    if (!obj) continue;
    Component* receiver = FindReceiver(binding);
    if (!receiver) {
      if (binding.component.empty())
        Log::Error("event binding: object '{}' has no component with operation '{}'", obj->name(), binding.operation);
      else
        Log::Error("event binding: object '{}' has no component '{}' with operation '{}'", obj->name(),
                   binding.component, binding.operation);
      continue;
    }
    receiver->Call(binding.operation, binding.arg);
  }
  listeners_.Raise();
}

}  // namespace th
