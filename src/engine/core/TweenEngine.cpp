/*
 * Runs a world's tweens. Create fills a slot and queues it in pending_; Advance moves the queue
 * into running_, then for each entry waits out the delay, reads the start value, applies the eased
 * value and runs callbacks, ending the tween once its duration is reached. Slots and callbacks are
 * parallel arrays sharing one index, and a generation per slot tells a live tween from an ended
 * one. User callbacks may start or end tweens at almost any point, so after each one the code
 * looks the slot up again instead of keeping a reference.
 */
#include "engine/core/TweenEngine.h"

#include <algorithm>
#include <cassert>
#include <utility>

#include "engine/core/World.h"
#include "platform/GameObject.h"

namespace th {

namespace {

// Handles carry the serial of their engine so a handle that outlives its world
// (or meets another world's engine) reads as inactive instead of aliasing.
struct TweenEngineRegistry {
  uint32_t nextSerial = 1;
  std::vector<TweenEngine*> engines;
};

// A function-local static is built on first use, so engines created during static initialisation
// find it ready.
TweenEngineRegistry& TweenRegistry() {
  static TweenEngineRegistry registry;
  return registry;
}

}  // namespace

TweenEngine::TweenEngine(World& world) : world_(world), serial_(TweenRegistry().nextSerial++) {
  TweenRegistry().engines.push_back(this);
}

// Once off the list, Find no longer returns this engine, and handles that outlive it turn inert.
TweenEngine::~TweenEngine() {
  auto& engines = TweenRegistry().engines;
  engines.erase(std::remove(engines.begin(), engines.end(), this), engines.end());
}

TweenEngine* TweenEngine::Find(uint32_t serial) {
  for (TweenEngine* e : TweenRegistry().engines)
    if (e->serial_ == serial) return e;
  return nullptr;
}

// The pointer holds only until slots_ grows, so fetch it again after anything that may create a
// tween.
TweenEngine::Slot* TweenEngine::Live(Handle h) {
  if (h.index >= slots_.size()) return nullptr;
  Slot& s = slots_[h.index];
  return s.live && s.generation == h.generation ? &s : nullptr;
}

const TweenEngine::Slot* TweenEngine::Live(Handle h) const {
  return const_cast<TweenEngine*>(this)->Live(h);
}

// A tween without a target never counts as gone.
bool TweenEngine::TargetGone(const Slot& s) const {
  return s.hasTarget && world_.Resolve(s.target) == nullptr;
}

Tween TweenEngine::Create(Kind kind, GameObject* obj, float duration) {
  uint32_t index;
  if (!free_.empty()) {
    index = free_.back();
    free_.pop_back();
  } else {
    index = static_cast<uint32_t>(slots_.size());
    // Both arrays grow together so that one index is valid in each.
    slots_.emplace_back();
    callbacks_.emplace_back();
  }
  Slot& s = slots_[index];
  // The generation survives the reset; starting it over could make an old handle to this slot
  // match again.
  const uint32_t generation = s.generation;
  s = Slot{};
  s.generation = generation;
  s.live = true;
  s.kind = kind;
  s.duration = duration > 0 ? duration : 0;  // also turns NaN into 0
  if (obj) {
    s.target = obj->handle();
    s.hasTarget = true;
  }
  // Goes to pending_ even between frames, so a tween started inside a callback takes its first
  // step in the next Advance.
  pending_.push_back({index, generation});
  ++liveCount_;
  return Tween(serial_, Handle{index, generation});
}

Tween TweenEngine::Move(GameObject& obj, const Vec3& to, float duration) {
  Tween t = Create(Kind::Position, &obj, duration);
  slots_[t.handle().index].to = to;
  return t;
}

Tween TweenEngine::MoveAxis(GameObject& obj, int axis, float to, float duration) {
  assert(axis >= 0 && axis < 3 && "MoveAxis: axis must be 0 (x), 1 (y) or 2 (z)");
  Tween t = Create(Kind::PositionAxis, &obj, duration);
  Slot& s = slots_[t.handle().index];
  // With asserts compiled out, a bad axis is clamped to x or z. The single target value sits in
  // to.x whatever the axis, and Start and Apply use the x component the same way.
  s.axis = static_cast<uint8_t>(std::clamp(axis, 0, 2));
  s.to.x = to;
  return t;
}

Tween TweenEngine::LocalMove(GameObject& obj, const Vec3& to, float duration) {
  Tween t = Create(Kind::LocalPosition, &obj, duration);
  slots_[t.handle().index].to = to;
  return t;
}

Tween TweenEngine::Scale(GameObject& obj, const Vec3& to, float duration) {
  Tween t = Create(Kind::Scale, &obj, duration);
  slots_[t.handle().index].to = to;
  return t;
}

Tween TweenEngine::LookAt(GameObject& obj, const Vec3& worldPoint, float duration, const Vec3& up) {
  Tween t = Create(Kind::LookAt, &obj, duration);
  Slot& s = slots_[t.handle().index];
  s.to = worldPoint;
  s.up = up;
  return t;
}

Tween TweenEngine::To(std::function<float()> getter, std::function<void(float)> setter, float endValue,
                      float duration) {
  assert(getter && setter && "Tweens::To needs a getter and a setter");
  Tween t = Create(Kind::Float, nullptr, duration);
  const uint32_t index = t.handle().index;
  Slot& s = slots_[index];
  s.to.x = endValue;
  // Recorded before the moves below empty the parameters. If either function is missing, the tween
  // still runs its time and its callbacks but reads and writes no value.
  s.hasValueFns = getter && setter;
  Callbacks& c = callbacks_[index];
  c.getter = std::move(getter);
  c.setter = std::move(setter);
  return t;
}

// Captures the start value at the first step. Returns false if the getter ended the tween, in
// which case the caller must leave the slot alone. Object tweens need a target that still
// resolves, so callers check TargetGone first.
bool TweenEngine::Start(uint32_t index) {
  Slot& s = slots_[index];
  const uint32_t generation = s.generation;
  // Set before the getter runs, so completing the tween from inside the getter does not start it a
  // second time.
  s.started = true;
  if (s.kind == Kind::Float) {
    if (!s.hasValueFns) return true;
    // The getter is user code: it may start tweens (moving the arrays) or end
    // this one, so it runs from a local copy.
    auto getter = std::move(callbacks_[index].getter);
    callbacks_[index].getter = nullptr;
    const float value = getter();
    Slot* after = Live({index, generation});
    if (!after) return false;
    after->from.x = value;
    callbacks_[index].getter = std::move(getter);
    return true;
  }
  Transform& tr = world_.Resolve(s.target)->transform();
  switch (s.kind) {
    case Kind::Position:
      s.from = tr.position();
      break;
    case Kind::PositionAxis:
      s.from.x = tr.position()[s.axis];
      break;
    case Kind::LocalPosition:
      s.from = tr.localPosition();
      break;
    case Kind::Scale:
      s.from = tr.localScale();
      break;
    case Kind::LookAt: {
      s.fromRot = tr.rotation();
      const Vec3 dir = s.to - tr.position();
      // A point within about 1e-6 units of the object gives no usable direction, so the rotation
      // stays as it is.
      s.toRot = glm::dot(dir, dir) > 1e-12f ? math::LookRotation(dir, s.up) : s.fromRot;
      break;
    }
    case Kind::Float:
      break;
  }
  return true;
}

// Writes the value for this step. At the end it uses the target itself, not the interpolation, so
// no rounding is left over; from 2 to 10 at progress 0.25 gives 4.
void TweenEngine::Apply(uint32_t index, float progress, bool atEnd) {
  Slot& s = slots_[index];
  if (s.kind == Kind::Float) {
    if (!s.hasValueFns) return;
    const uint32_t generation = s.generation;
    const float value = atEnd ? s.to.x : s.from.x + (s.to.x - s.from.x) * progress;
    auto setter = std::move(callbacks_[index].setter);
    callbacks_[index].setter = nullptr;
    setter(value);
    // Put back only if the same tween is still live, since the slot may already belong to a tween
    // started inside the setter.
    if (Live({index, generation})) callbacks_[index].setter = std::move(setter);
    return;
  }
  Transform& tr = world_.Resolve(s.target)->transform();
  const Vec3 v = atEnd ? s.to : s.from + (s.to - s.from) * progress;
  switch (s.kind) {
    case Kind::Position:
      tr.setPosition(v);
      break;
    case Kind::PositionAxis: {
      // Fetches the current position so that the two other axes keep whatever else has moved them.
      Vec3 p = tr.position();
      p[s.axis] = v.x;
      tr.setPosition(p);
      break;
    }
    case Kind::LocalPosition:
      tr.setLocalPosition(v);
      break;
    case Kind::Scale:
      tr.setLocalScale(v);
      break;
    case Kind::LookAt:
      // Unclamped slerp so the Back eases overshoot the turn as they do a move.
      tr.setRotation(atEnd ? s.toRot : glm::normalize(glm::slerp(s.fromRot, s.toRot, progress)));
      break;
    case Kind::Float:
      break;
  }
}

void TweenEngine::RunUpdate(uint32_t index, uint32_t generation) {
  // From a local copy: the callback may replace itself, end its tween or start
  // new tweens that grow the arrays.
  Callbacks& c = callbacks_[index];
  auto fn = std::move(c.onUpdate);
  c.onUpdate = nullptr;
  c.updateReplaced = false;
  fn();
  if (!Live({index, generation})) return;
  Callbacks& after = callbacks_[index];
  // A callback set from within itself wins, even an empty one that switches updates off.
  if (!after.updateReplaced) after.onUpdate = std::move(fn);
}

// Raising the generation makes existing handles to the slot stale before the index is offered for
// reuse. Clearing the callbacks now frees what they captured instead of holding it until the
// slot's next use.
void TweenEngine::Release(uint32_t index) {
  Slot& s = slots_[index];
  s.live = false;
  ++s.generation;
  Callbacks& c = callbacks_[index];
  c.onUpdate = nullptr;
  c.onComplete = nullptr;
  c.onKill = nullptr;
  c.getter = nullptr;
  c.setter = nullptr;
  free_.push_back(index);
  --liveCount_;
}

// Ends the tween without onComplete or onKill; used when its target no longer exists.
void TweenEngine::Drop(uint32_t index) {
  Release(index);
}

void TweenEngine::Finish(uint32_t index, bool runComplete, bool runKill) {
  Callbacks& c = callbacks_[index];
  std::function<void()> onComplete, onKill;
  if (runComplete) onComplete = std::move(c.onComplete);
  if (runKill) onKill = std::move(c.onKill);
  // Ended before any callback runs: inside them the handle reads inactive and
  // a second kill does nothing.
  Release(index);
  if (onComplete) onComplete();
  if (onKill) onKill();
}

// Jumps to the end value whatever delay or time is left, without running onUpdate. A tween that
// never started is started first, because LookAt works out its final rotation there. If the getter
// or setter ends the tween meanwhile, its completion does not run again.
void TweenEngine::Force(uint32_t index) {
  Slot& s = slots_[index];
  const uint32_t generation = s.generation;
  if (TargetGone(s)) {
    Drop(index);
    return;
  }
  if (!s.started && !Start(index)) return;
  Apply(index, 1.0f, true);
  if (!Live({index, generation})) return;
  Finish(index, true, true);
}

void TweenEngine::Advance(float deltaSeconds) {
  assert(!advancing_ && "TweenEngine::Advance called from a tween callback");
  if (advancing_) return;
  advancing_ = true;
  running_.insert(running_.end(), pending_.begin(), pending_.end());
  pending_.clear();

  // Callbacks only add to pending_, so running_ stays put while we walk it.
  const size_t count = running_.size();
  for (size_t i = 0; i < count; ++i) {
    const Entry e = running_[i];
    Slot* s = Live({e.index, e.generation});
    if (!s) continue;
    if (TargetGone(*s)) {
      Drop(e.index);
      continue;
    }
    float step = deltaSeconds;
    const bool first = !s->started;
    // The first step goes ahead even with a zero delta, so an undelayed tween of zero duration
    // finishes on a frozen frame.
    if (first) {
      if (s->delay > 0) {
        s->delay -= step;
        if (s->delay > 0) continue;
        // A delay of 0.05 with frames of 0.03 leaves 0.02 after the first frame and -0.01 after
        // the second, so the tween starts then with a step of 0.01.
        step = -s->delay;  // the part of the frame left after the delay
        s->delay = 0;
      }
      if (!Start(e.index)) continue;
      // Start may have run a getter that grew slots_, leaving the old pointer dangling.
      s = &slots_[e.index];
    } else if (!(step > 0)) {
      continue;  // nothing moves on a frozen frame
    }
    s->elapsed += step;
    // Tested before the division below, so a zero duration ends here instead of dividing by zero.
    const bool atEnd = s->elapsed >= s->duration;
    const float progress = atEnd ? 1.0f : EaseValue(s->ease, s->elapsed / s->duration);
    Apply(e.index, progress, atEnd);
    s = Live({e.index, e.generation});
    if (!s) continue;
    if (s->hasUpdate) {
      RunUpdate(e.index, e.generation);
      if (!Live({e.index, e.generation})) continue;
    }
    if (atEnd) Finish(e.index, true, true);
  }

  // Ended entries are swept out after the walk, including those killed between frames; removing
  // them earlier would shift the indices the loop uses.
  std::erase_if(running_, [this](const Entry& e) { return !Live({e.index, e.generation}); });
  advancing_ = false;
}

// The kill loops walk this copy because callbacks may append to pending_. Tweens started by those
// callbacks are not in it, so they survive the kill.
std::vector<TweenEngine::Entry> TweenEngine::Snapshot() const {
  std::vector<Entry> out;
  out.reserve(static_cast<size_t>(liveCount_));
  for (const auto* list : {&running_, &pending_})
    for (const Entry& e : *list)
      if (Live({e.index, e.generation})) out.push_back(e);
  return out;
}

// Runs neither onComplete nor onKill, unlike KillAll(false), which still runs onKill.
void TweenEngine::DiscardAll() {
  for (const Entry& e : Snapshot())
    if (Live({e.index, e.generation})) Release(e.index);
  running_.clear();
  pending_.clear();
}

// The count leaves out tweens whose target is gone and those an earlier callback already ended.
int TweenEngine::KillAll(bool complete) {
  int ended = 0;
  for (const Entry& e : Snapshot()) {
    const Slot* s = Live({e.index, e.generation});
    if (!s) continue;  // ended by an earlier callback
    if (TargetGone(*s)) {
      Drop(e.index);
      continue;
    }
    Kill(Handle{e.index, e.generation}, complete);
    ++ended;
  }
  return ended;
}

int TweenEngine::Kill(const GameObject& target, bool complete) {
  const Handle h = target.handle();
  int ended = 0;
  for (const Entry& e : Snapshot()) {
    const Slot* s = Live({e.index, e.generation});
    if (!s || !s->hasTarget || !(s->target == h)) continue;
    Kill(Handle{e.index, e.generation}, complete);
    ++ended;
  }
  return ended;
}

// Scans the slots rather than running_, so pending and delayed tweens count too.
bool TweenEngine::IsTweening(const GameObject& target) const {
  const Handle h = target.handle();
  for (const Slot& s : slots_)
    if (s.live && s.hasTarget && s.target == h) return true;
  return false;
}

// Can be lower than liveCount_, which still includes tweens with a lost target until something
// drops them.
int TweenEngine::ActiveCount() const {
  int n = 0;
  for (const Slot& s : slots_)
    if (s.live && !TargetGone(s)) ++n;
  return n;
}

bool TweenEngine::IsActive(Handle h) const {
  const Slot* s = Live(h);
  return s && !TargetGone(*s);
}

void TweenEngine::SetEase(Handle h, Ease ease) {
  if (Slot* s = Live(h)) s->ease = ease;
}

void TweenEngine::SetDelay(Handle h, float seconds) {
  Slot* s = Live(h);
  // Zero, negative and NaN delays all become 0.
  if (s && !s->started) s->delay = seconds > 0 ? seconds : 0;
}

void TweenEngine::SetTarget(Handle h, ObjectRef target) {
  Slot* s = Live(h);
  if (!s || s->kind != Kind::Float) return;
  s->target = target.handle();
  // An empty reference unbinds the tween, which then no longer ends with any object.
  s->hasTarget = !target.handle().empty();
}

void TweenEngine::SetOnUpdate(Handle h, std::function<void()> fn) {
  Slot* s = Live(h);
  if (!s) return;
  s->hasUpdate = static_cast<bool>(fn);
  Callbacks& c = callbacks_[h.index];
  c.onUpdate = std::move(fn);
  // Tells RunUpdate, if it is on the stack, not to restore the callback it is running over this
  // one.
  c.updateReplaced = true;
}

void TweenEngine::SetOnComplete(Handle h, std::function<void()> fn) {
  if (Live(h)) callbacks_[h.index].onComplete = std::move(fn);
}

void TweenEngine::SetOnKill(Handle h, std::function<void()> fn) {
  if (Live(h)) callbacks_[h.index].onKill = std::move(fn);
}

// Does nothing on a stale handle, so killing twice is harmless. With a lost target neither path
// runs callbacks.
void TweenEngine::Kill(Handle h, bool complete) {
  Slot* s = Live(h);
  if (!s) return;
  if (complete) {
    Force(h.index);
    return;
  }
  if (TargetGone(*s)) {
    Drop(h.index);
    return;
  }
  Finish(h.index, false, true);
}

}  // namespace th
