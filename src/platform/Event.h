#pragma once
// Multicast events: an ordered list of listeners, called synchronously in the
// order they were added.
//
// Changes made while the event is being raised:
//  - a listener added during a raise is not called by that raise (nor by an
//    outer one, when raises nest); the next raise calls it;
//  - a listener removed (or cleared) during a raise is not called afterwards,
//    even if that raise had not reached it yet.
//
// A member listener of a component is skipped once the component is
// destroyed, so a listener that forgot to remove itself never calls into a
// dead object.
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/Component.h"
#include "platform/Ref.h"

namespace th {

// Never 0, unique across all events of the process.
using ListenerId = uint64_t;

class EventConnection;

namespace detail {

// Identifies a member listener by object, class and member function.
struct ListenerKey {
  const void* object = nullptr;
  const std::type_info* type = nullptr;
  unsigned char member[2 * sizeof(void*)] = {};
  bool operator==(const ListenerKey& o) const;
};

template <class C, class F>
ListenerKey MakeListenerKey(const C* obj, F C::*fn) {
  static_assert(sizeof(fn) <= sizeof(ListenerKey::member), "unexpected member pointer size");
  ListenerKey key;
  key.object = obj;
  key.type = &typeid(C);
  std::memcpy(key.member, &fn, sizeof(fn));
  return key;
}

// The bookkeeping shared by every Event<...>; the typed part only calls.
class EventBase {
 public:
  EventBase(const EventBase&) = delete;
  EventBase& operator=(const EventBase&) = delete;

  // Live listeners (removed ones still waiting for the end of a raise do not count).
  size_t listenerCount() const;
  bool empty() const { return listenerCount() == 0; }
  bool Remove(ListenerId id);
  void Clear();

 protected:
  struct Entry {
    virtual ~Entry() = default;
    ListenerId id = 0;
    bool live = true;
    bool hasKey = false;
    ListenerKey key;
  };

  EventBase() = default;
  EventBase(EventBase&& o) noexcept;
  EventBase& operator=(EventBase&& o) noexcept;
  ~EventBase();

  ListenerId Insert(std::unique_ptr<Entry> entry);
  // Removes the most recently added live listener with this key.
  bool RemoveKey(const ListenerKey& key);
  EventConnection MakeConnection(ListenerId id);

  // Raise bracket: removals inside it are only marked; the list is compacted
  // when the outermost raise ends.
  struct RaiseScope {
    explicit RaiseScope(EventBase& e) : event(e), count(e.entries_.size()) { ++e.raising_; }
    ~RaiseScope() { event.EndRaise(); }
    RaiseScope(const RaiseScope&) = delete;
    RaiseScope& operator=(const RaiseScope&) = delete;
    EventBase& event;
    size_t count;  // listeners present when the raise began
  };
  // Null when the listener at i was removed. Entries never move while raising.
  Entry* LiveAt(size_t i) const {
    Entry* e = i < entries_.size() ? entries_[i].get() : nullptr;
    return e && e->live ? e : nullptr;
  }

 private:
  friend class th::EventConnection;
  void EndRaise();
  void Compact();

  std::vector<std::unique_ptr<Entry>> entries_;
  int raising_ = 0;
  bool dirty_ = false;
  // Lets connections find this event, or learn that it is gone.
  std::shared_ptr<EventBase*> anchor_;
};

}  // namespace detail

// Removes its listener when it goes out of scope (or on Disconnect). Safe to
// outlive the event.
class EventConnection {
 public:
  EventConnection() = default;
  EventConnection(EventConnection&& o) noexcept;
  EventConnection& operator=(EventConnection&& o) noexcept;
  EventConnection(const EventConnection&) = delete;
  EventConnection& operator=(const EventConnection&) = delete;
  ~EventConnection() { Disconnect(); }

  void Disconnect();
  bool connected() const;
  ListenerId id() const { return id_; }

 private:
  friend class detail::EventBase;
  EventConnection(std::shared_ptr<detail::EventBase*> anchor, ListenerId id) : anchor_(std::move(anchor)), id_(id) {}
  std::shared_ptr<detail::EventBase*> anchor_;
  ListenerId id_ = 0;
};

template <class... Args>
class Event : public detail::EventBase {
 public:
  using Function = std::function<void(Args...)>;

  Event() = default;
  Event(Event&&) noexcept = default;
  Event& operator=(Event&&) noexcept = default;

  ListenerId Add(Function fn) {
    auto e = std::make_unique<TypedEntry>();
    e->fn = std::move(fn);
    return Insert(std::move(e));
  }

  // A member listener, removable again by the same (object, member) pair.
  template <class C>
  ListenerId Add(C* obj, void (C::*fn)(Args...)) {
    auto e = std::make_unique<TypedEntry>();
    if constexpr (std::is_base_of_v<Component, C>) {
      e->fn = [ref = ComponentRefBase(obj), obj, fn](Args... args) {
        if (ref.getBase()) (obj->*fn)(args...);
      };
    } else {
      e->fn = [obj, fn](Args... args) { (obj->*fn)(args...); };
    }
    e->hasKey = true;
    e->key = detail::MakeListenerKey(obj, fn);
    return Insert(std::move(e));
  }

  using EventBase::Remove;
  template <class C>
  bool Remove(C* obj, void (C::*fn)(Args...)) {
    return RemoveKey(detail::MakeListenerKey(obj, fn));
  }

  // A listener that is removed when the returned connection dies.
  [[nodiscard]] EventConnection Connect(Function fn) { return MakeConnection(Add(std::move(fn))); }

  void Raise(Args... args) {
    RaiseScope scope(*this);
    for (size_t i = 0; i < scope.count; ++i)
      if (Entry* e = LiveAt(i)) static_cast<TypedEntry*>(e)->fn(args...);
  }

 private:
  struct TypedEntry : Entry {
    Function fn;
  };
};

}  // namespace th
