#pragma once
// Checked references: they read as null once their target is destroyed.
#include "platform/Handle.h"

namespace th {

class GameObject;
class Component;

namespace detail {
GameObject* ResolveObject(Handle h);
Component* ResolveComponent(Handle h);
Handle HandleOf(const GameObject* obj);
Handle HandleOf(const Component* c);
}  // namespace detail

class ObjectRef {
 public:
  ObjectRef() = default;
  ObjectRef(std::nullptr_t) {}
  ObjectRef(const GameObject* obj) : handle_(detail::HandleOf(obj)) {}
  GameObject* get() const { return detail::ResolveObject(handle_); }
  GameObject* operator->() const { return get(); }
  GameObject& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const ObjectRef& o) const { return handle_ == o.handle_; }
  Handle handle() const { return handle_; }

 private:
  Handle handle_;
};

// Untyped component reference; the loader and the template copier work on it.
class ComponentRefBase {
 public:
  ComponentRefBase() = default;
  explicit ComponentRefBase(const Component* c) : handle_(detail::HandleOf(c)) {}
  Component* getBase() const { return detail::ResolveComponent(handle_); }
  Handle handle() const { return handle_; }
  bool operator==(const ComponentRefBase& o) const { return handle_ == o.handle_; }

 protected:
  Handle handle_;
};

template <class T>
class Ref : public ComponentRefBase {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(const T* c) : ComponentRefBase(c) {}
  // The registry checks the type when it sets a reference from level data.
  T* get() const { return static_cast<T*>(getBase()); }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
};

}  // namespace th
