/*
 * Keeps an object's own state and tells the current world when a change may affect activity.
 * Components are added by type name, and a message reaches them by operation name.
 */
#include "platform/GameObject.h"

#include "engine/core/World.h"
#include "platform/Log.h"

namespace th {

GameObject::~GameObject() = default;

void GameObject::setLayer(int layer) {
  if (layer < 0 || layer > 31) {
    Log::Error("object '{}': layer {} is outside 0..31", name_, layer);
    return;
  }
  layer_ = layer;
}

bool GameObject::activeInHierarchy() const {
  // Starts at the object itself and climbs to the root; one inactive ancestor is enough to make it
  // inactive.
  for (const Transform* t = &transform_; t; t = t->parent())
    if (!t->gameObject().activeSelf_) return false;
  return true;
}

void GameObject::SetActive(bool active) {
  if (active == activeSelf_) return;
  // Taken before the flag changes, since afterwards the earlier state could not be worked out.
  const bool wasActive = activeInHierarchy();
  activeSelf_ = active;
  World::Current()->OnActiveChanged(*this, wasActive);
}

void GameObject::OnParentChanged(bool wasActive) {
  World::Current()->OnReparented(*this, wasActive);
}

Component* GameObject::AddComponent(std::string_view typeName) {
  const TypeInfo* type = TypeRegistry::Get().Find(typeName);
  if (!type) {
    Log::Error("object '{}': no component type named '{}'", name_, typeName);
    return nullptr;
  }
  return World::Current()->AddComponent(*this, *type);
}

int GameObject::SendMessage(std::string_view operation, const OpArg& arg) {
  int calls = 0;
  // Copy: an operation may add or destroy components.
  const std::vector<Component*> targets = components_;
  // An operation may destroy this very object, so the loop checks the handle before each call.
  const Handle self = handle_;
  for (Component* c : targets) {
    if (!World::Current()->Resolve(self)) break;
    if (c->Call(operation, arg)) ++calls;
  }
  return calls;
}

}  // namespace th
