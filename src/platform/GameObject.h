/*
 * Groups a transform and a list of components under one named, tagged object that can be switched
 * active or inactive. The object tree is kept in the transforms: downward searches go from a
 * transform to its children and back to each child's object, while upward searches follow the
 * parent links. Typed lookups test each component with dynamic_cast, so asking for a base class
 * also finds components derived from it. The constructor is private, which leaves creation to the
 * friend classes.
 */
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Component.h"
#include "platform/Handle.h"
#include "platform/Transform.h"

namespace th {

class GameObject {
 public:
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;
  ~GameObject();

  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }
  const std::string& tag() const { return tag_; }
  void setTag(std::string tag) { tag_ = std::move(tag); }
  bool CompareTag(std::string_view tag) const { return tag_ == tag; }
  int layer() const { return layer_; }
  void setLayer(int layer);

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const;
  void SetActive(bool active);
  // Marked for destruction at the end of this frame.
  bool destroying() const { return destroying_; }

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  Handle handle() const { return handle_; }

  // Components in the order they were added.
  const std::vector<Component*>& components() const { return components_; }
  Component* AddComponent(std::string_view typeName);
  template <class T>
  T* AddComponent() {
    // The cast is unchecked: T must declare its own kTypeName, since one inherited from a base
    // class would name the wrong type.
    return static_cast<T*>(AddComponent(T::kTypeName));
  }

  template <class T>
  T* GetComponent() const {
    for (Component* c : components_)
      if (auto* t = dynamic_cast<T*>(c)) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (Component* c : components_)
      if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
    return out;
  }
  // Own object first, then descendants depth first; inactive ones skipped
  // unless asked for.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    T* found = nullptr;
    VisitDepthFirst(includeInactive, [&](const GameObject& o) {
      found = o.GetComponent<T>();
      return found != nullptr;
    });
    return found;
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    VisitDepthFirst(includeInactive, [&](const GameObject& o) {
      for (T* t : o.GetComponents<T>()) out.push_back(t);
      // False keeps the walk going, so matches from every visited object are collected.
      return false;
    });
    return out;
  }
  // Own object first, then parent, grandparent and so on.
  template <class T>
  T* GetComponentInParent() const {
    // Unlike the search through children, this one ignores whether objects are active.
    for (const Transform* t = &transform_; t; t = t->parent())
      if (T* c = t->gameObject().GetComponent<T>()) return c;
    return nullptr;
  }

  // Calls the named operation on every component that has it; returns how many did.
  int SendMessage(std::string_view operation, const OpArg& arg = {});

 private:
  friend class World;
  friend class Transform;
  explicit GameObject(std::string name) : name_(std::move(name)), transform_(*this) {}

  void OnParentChanged(bool wasActive);

  template <class F>
  bool VisitDepthFirst(bool includeInactive, F&& visit) const {
    // Tested at every level, so an inactive object hides its whole subtree; starting on an
    // inactive object finds nothing, not even its own components.
    if (!includeInactive && !activeInHierarchy()) return false;
    if (visit(*this)) return true;
    // True from any depth ends the whole walk. The visitor is passed on as the same object, so its
    // captured results carry through the recursion.
    for (Transform* child : transform_.children())
      if (child->gameObject().VisitDepthFirst(includeInactive, visit)) return true;
    return false;
  }

  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool destroying_ = false;
  bool persistent_ = false;  // survives scene loads
  bool asset_ = false;       // a loaded template, outside the scene
  Handle handle_;
  // Receives *this before components_ is constructed, so its constructor must not touch that list.
  Transform transform_;
  std::vector<Component*> components_;
};

}  // namespace th
