#pragma once
#include <cstdint>
#include <string_view>

#include "platform/Handle.h"
#include "platform/OpArg.h"

namespace th {

class GameObject;
class Transform;
class Collider;
struct TypeInfo;

// Base of every component. Hooks run on the main thread in the frame order
// of docs/architecture.md; all default to doing nothing.
class Component {
 public:
  Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;
  virtual ~Component() = default;

  GameObject& gameObject() const { return *owner_; }
  Transform& transform() const;
  Handle handle() const { return handle_; }
  const TypeInfo* type() const { return type_; }

  bool enabled() const { return enabled_; }
  void setEnabled(bool enabled);
  bool isActiveAndEnabled() const;
  // Marked for destruction at the end of this frame.
  bool destroying() const { return destroying_; }

  // Operations registered for this type, by name (animation events, bindings).
  bool Call(std::string_view operation, const OpArg& arg = {});

  // Delayed calls of this component's operation by name; cancelled with it.
  void Invoke(std::string_view operation, float delaySeconds, const OpArg& arg = {});
  void CancelInvoke();
  void CancelInvoke(std::string_view operation);
  bool IsInvoking(std::string_view operation) const;

  virtual void OnCreated() {}
  virtual void OnEnabled() {}
  virtual void OnFirstFrame() {}
  virtual void OnFrame() {}
  // Instead of OnFrame while the world is paused (Time::SetPaused): the only
  // game step that runs then, for the menus that lift the pause.
  virtual void OnPausedFrame() {}
  virtual void OnLateFrame() {}
  virtual void OnIKPass() {}
  virtual void OnTriggerEnter(Collider&) {}
  virtual void OnTriggerExit(Collider&) {}
  virtual void OnCollisionEnter(Collider&) {}
  virtual void OnCollisionExit(Collider&) {}
  virtual void OnDisabled() {}
  virtual void OnDestroyed() {}

 private:
  friend class World;
  GameObject* owner_ = nullptr;
  const TypeInfo* type_ = nullptr;
  Handle handle_;
  bool enabled_ = true;
  bool created_ = false;        // OnCreated has run
  bool started_ = false;        // OnFirstFrame has run
  bool enabledHooked_ = false;  // OnEnabled ran without a matching OnDisabled
  bool destroying_ = false;
  bool pendingCreation_ = false;   // inside an open creation batch
  bool dead_ = false;              // destroyed; memory freed at the next compaction
  bool queuedFirstFrame_ = false;  // in the world's first-frame queue
  uint64_t order_ = 0;             // creation order within the world
};

}  // namespace th
