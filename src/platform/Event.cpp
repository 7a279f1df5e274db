/*
 * Keeps an event's listener entries and the connections that can detach them. Removal only marks
 * an entry dead; it is erased at once when no raise is running, otherwise by EndRaise. Connections
 * reach the event through a shared anchor cell, which is re-pointed when the event moves and
 * nulled when it is destroyed.
 */
#include "platform/Event.h"

#include <algorithm>

namespace th {

namespace {
// Ids are process-wide so an id from one event never removes another's listener.
ListenerId eventNextListenerId = 1;
}  // namespace

namespace detail {

bool ListenerKey::operator==(const ListenerKey& o) const {
  // The pointer test is a shortcut; equal types may still have different type objects, hence the
  // comparison by value.
  return object == o.object && (type == o.type || (type && o.type && *type == *o.type)) &&
         std::memcmp(member, o.member, sizeof(member)) == 0;
}

EventBase::EventBase(EventBase&& o) noexcept
    : entries_(std::move(o.entries_)), raising_(0), dirty_(o.dirty_), anchor_(std::move(o.anchor_)) {
  o.entries_.clear();
  o.dirty_ = false;
  if (anchor_) *anchor_ = this;
}

EventBase& EventBase::operator=(EventBase&& o) noexcept {
  if (this == &o) return *this;
  // Connections to the listeners replaced here share the old cell, so it is nulled before the
  // anchor is overwritten.
  if (anchor_) *anchor_ = nullptr;
  entries_ = std::move(o.entries_);
  dirty_ = o.dirty_;
  anchor_ = std::move(o.anchor_);
  o.entries_.clear();
  o.dirty_ = false;
  if (anchor_) *anchor_ = this;
  return *this;
}

EventBase::~EventBase() {
  if (anchor_) *anchor_ = nullptr;
}

size_t EventBase::listenerCount() const {
  return static_cast<size_t>(std::count_if(entries_.begin(), entries_.end(), [](const auto& e) { return e->live; }));
}

ListenerId EventBase::Insert(std::unique_ptr<Entry> entry) {
  entry->id = eventNextListenerId++;
  const ListenerId id = entry->id;
  entries_.push_back(std::move(entry));
  return id;
}

bool EventBase::Remove(ListenerId id) {
  if (id == 0) return false;
  for (auto& e : entries_) {
    if (e->live && e->id == id) {
      e->live = false;
      dirty_ = true;
      if (raising_ == 0) Compact();
      return true;
    }
  }
  return false;
}

// Searches from the newest entry: if the same key was added twice, one call removes the later one.
bool EventBase::RemoveKey(const ListenerKey& key) {
  for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
    Entry& e = **it;
    if (e.live && e.hasKey && e.key == key) {
      e.live = false;
      dirty_ = true;
      if (raising_ == 0) Compact();
      return true;
    }
  }
  return false;
}

void EventBase::Clear() {
  for (auto& e : entries_) e->live = false;
  dirty_ = !entries_.empty();
  if (raising_ == 0) Compact();
}

EventConnection EventBase::MakeConnection(ListenerId id) {
  if (!anchor_) anchor_ = std::make_shared<EventBase*>(this);
  return EventConnection(anchor_, id);
}

void EventBase::EndRaise() {
  // With nested raises the counter goes 2, 1, 0, and entries are erased only at 0, when no outer
  // raise is still using the list.
  if (--raising_ == 0 && dirty_) Compact();
}

void EventBase::Compact() {
  std::erase_if(entries_, [](const auto& e) { return !e->live; });
  dirty_ = false;
}

}  // namespace detail

EventConnection::EventConnection(EventConnection&& o) noexcept
    : anchor_(std::move(o.anchor_)), id_(std::exchange(o.id_, 0)) {}

EventConnection& EventConnection::operator=(EventConnection&& o) noexcept {
  if (this != &o) {
    // Detaches the current listener first; otherwise it would stay on its event with this
    // connection no longer able to remove it.
    Disconnect();
    anchor_ = std::move(o.anchor_);
    id_ = std::exchange(o.id_, 0);
  }
  return *this;
}

void EventConnection::Disconnect() {
  if (anchor_ && *anchor_ && id_ != 0) (*anchor_)->Remove(id_);
  anchor_.reset();
  id_ = 0;
}

bool EventConnection::connected() const {
  if (!anchor_ || !*anchor_ || id_ == 0) return false;
  const auto& entries = (*anchor_)->entries_;
  return std::any_of(entries.begin(), entries.end(), [this](const auto& e) { return e->live && e->id == id_; });
}

}  // namespace th
