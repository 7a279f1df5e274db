#pragma once
// An event whose listeners come from level data (bindings of an object's
// operation by name), to which code may add its own listeners.
#include <functional>
#include <string>
#include <vector>

#include "platform/Event.h"
#include "platform/OpArg.h"
#include "platform/Ref.h"

namespace th {

// Level data form: {"target": "objId", "component": "Type", "op": "Name", "arg": 1}.
struct EventBinding {
  ObjectRef target;
  std::string component;  // optional: only components of this type (or a subtype)
  std::string operation;
  OpArg arg;
};

class ConfigurableEvent {
 public:
  ConfigurableEvent() = default;
  ConfigurableEvent(const ConfigurableEvent&) = delete;
  ConfigurableEvent& operator=(const ConfigurableEvent&) = delete;

  // Level bindings, in the order the level lists them.
  void AddBinding(EventBinding binding) { bindings_.push_back(std::move(binding)); }
  std::vector<EventBinding>& bindings() { return bindings_; }
  const std::vector<EventBinding>& bindings() const { return bindings_; }

  ListenerId AddListener(std::function<void()> fn) { return listeners_.Add(std::move(fn)); }
  template <class C>
  ListenerId AddListener(C* obj, void (C::*fn)()) {
    return listeners_.Add(obj, fn);
  }
  bool RemoveListener(ListenerId id) { return listeners_.Remove(id); }
  template <class C>
  bool RemoveListener(C* obj, void (C::*fn)()) {
    return listeners_.Remove(obj, fn);
  }
  // Code listeners only; the level's bindings stay.
  void RemoveAllListeners() { listeners_.Clear(); }
  size_t listenerCount() const { return listeners_.listenerCount(); }

  // Every binding in order, then every code listener in the order added.
  // A binding whose target is gone is skipped; one whose target has no such
  // operation is logged and skipped.
  void Invoke();

  // The component a binding would call now: the first one on the target
  // (of the named type, if any) that has the operation; null if none.
  static Component* FindReceiver(const EventBinding& binding);

 private:
  std::vector<EventBinding> bindings_;
  Event<> listeners_;
};

}  // namespace th
