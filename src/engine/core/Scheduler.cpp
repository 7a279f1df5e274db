#include "engine/core/Scheduler.h"

#include <algorithm>

#include "engine/core/World.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/TypeRegistry.h"

namespace th {

namespace {
// New routine slots of every scheduler start from this counter, so a handle
// kept from one world never answers in a later one.
uint32_t g_schedNextRoutineGeneration = 1;
}  // namespace

// Heap order for the pending calls: the earliest due (then the earliest
// scheduled) on top.
bool Scheduler::SchedCallLater(const Call& a, const Call& b) {
  return a.due != b.due ? a.due > b.due : a.seq > b.seq;
}

Scheduler::Scheduler(World& world) : world_(world) {}

Scheduler::~Scheduler() {
  // The world is going away: destroy what is left without touching it.
  for (RoutineSlot& s : slots_) {
    Routine::Frame f = std::exchange(s.frame, {});
    if (f) f.destroy();
  }
}

// ---- time ----

// The frame counter moves at the start of a frame and the clock at its step
// 5, so between the two the current frame's delta is not yet in the clock.
void Scheduler::SyncClock() {
  const TimeState& t = world_.time();
  if (t.frameCount == syncedFrame_) return;
  clock_ += t.delta;
  realtimeClock_ += t.unscaledDelta;
  syncedFrame_ = t.frameCount;
}

double Scheduler::Now() const {
  const TimeState& t = world_.time();
  return t.frameCount == syncedFrame_ ? clock_ : clock_ + t.delta;
}

double Scheduler::NowRealtime() const {
  const TimeState& t = world_.time();
  return t.frameCount == syncedFrame_ ? realtimeClock_ : realtimeClock_ + t.unscaledDelta;
}

long Scheduler::CurrentFrame() const {
  return world_.time().frameCount;
}

// ---- routines ----

Component* Scheduler::LiveOwner(const RoutineSlot& slot) const {
  Component* c = world_.ResolveComponent(slot.owner);
  if (!c || c->destroying()) return nullptr;
  // Safety net for deactivation: the object's routines never resume inactive.
  if (!c->gameObject().activeInHierarchy()) return nullptr;
  return c;
}

const Scheduler::RoutineSlot* Scheduler::Find(RoutineHandle h) const {
  if (h.empty() || h.index >= slots_.size()) return nullptr;
  const RoutineSlot& s = slots_[h.index];
  return s.frame && s.generation == h.generation ? &s : nullptr;
}

bool Scheduler::IsRunning(RoutineHandle handle) const {
  const RoutineSlot* s = Find(handle);
  return s && !s->stopRequested;
}

RoutineHandle Scheduler::StartRoutine(Component& owner, Routine routine) {
  if (!routine.valid()) return {};
  if (world_.ResolveComponent(owner.handle()) != &owner || owner.destroying()) {
    Log::Error("object '{}': cannot start a routine on a destroyed component", owner.gameObject().name());
    return {};
  }
  if (!owner.gameObject().activeInHierarchy()) {
    Log::Error("object '{}': cannot start a routine while the object is inactive", owner.gameObject().name());
    return {};
  }
  uint32_t index;
  if (!freeSlots_.empty()) {
    index = freeSlots_.back();
    freeSlots_.pop_back();
  } else {
    index = static_cast<uint32_t>(slots_.size());
    slots_.emplace_back().generation = g_schedNextRoutineGeneration++;
  }
  RoutineSlot& s = slots_[index];
  s.frame = routine.Release();
  s.owner = owner.handle();
  s.stopRequested = false;
  ++liveRoutines_;
  const RoutineHandle handle = HandleOf(index);
  Resume(index);
  return handle;
}

void Scheduler::Resume(uint32_t index) {
  if (!LiveOwner(slots_[index])) {
    Free(index);
    return;
  }
  const Routine::Frame f = slots_[index].frame;
  f.promise().wait = RoutineWait::None;
  slots_[index].running = true;
  f.resume();
  // The body may have started routines: slots_ may have moved.
  RoutineSlot& s = slots_[index];
  s.running = false;
  if (f.done() || s.stopRequested)
    Free(index);
  else
    Park(index);
}

void Scheduler::Park(uint32_t index) {
  RoutineSlot& s = slots_[index];
  const Routine::promise_type& p = s.frame.promise();
  s.wait = p.wait == RoutineWait::None ? RoutineWait::Frame : p.wait;
  s.resumeFrame = CurrentFrame() + 1;
  const double seconds = std::max(0.0f, p.seconds);
  switch (s.wait) {
    case RoutineWait::Seconds:
      s.due = Now() + seconds;
      break;
    case RoutineWait::SecondsRealtime:
      s.due = NowRealtime() + seconds;
      break;
    default:
      s.due = 0;
      break;
  }
  if (s.wait == RoutineWait::EndOfFrame)
    endOfFrame_.push_back(HandleOf(index));
  else
    waiting_.push_back(HandleOf(index));
}

void Scheduler::Free(uint32_t index) {
  RoutineSlot& s = slots_[index];
  const Routine::Frame f = std::exchange(s.frame, {});
  s.owner = {};
  s.running = false;
  s.stopRequested = false;
  ++s.generation;
  freeSlots_.push_back(index);
  --liveRoutines_;
  // Last: destroying the frame runs destructors of its locals, which may call back in.
  if (f) f.destroy();
}

bool Scheduler::ReadyAtStep5(const RoutineSlot& s) const {
  if (CurrentFrame() < s.resumeFrame) return false;
  switch (s.wait) {
    case RoutineWait::Seconds:
      return clock_ >= s.due;
    case RoutineWait::SecondsRealtime:
      return realtimeClock_ >= s.due;
    default:
      return true;
  }
}

void Scheduler::StopRoutine(RoutineHandle handle) {
  if (!Find(handle)) return;
  RoutineSlot& s = slots_[handle.index];
  if (s.running)
    s.stopRequested = true;  // it is on the stack; it ends at its next wait
  else
    Free(handle.index);
}

void Scheduler::StopAllRoutines(const Component& owner) {
  const Handle h = owner.handle();
  for (uint32_t i = 0; i < slots_.size(); ++i)
    if (slots_[i].frame && slots_[i].owner == h) StopRoutine(HandleOf(i));
}

// ---- frame steps ----

void Scheduler::Advance() {
  SyncClock();
  // Calls are picked before any routine runs: what step 5 schedules waits for a later frame.
  dueNow_.clear();
  while (!calls_.empty() && calls_.front().due <= clock_) {
    std::pop_heap(calls_.begin(), calls_.end(), SchedCallLater);
    dueNow_.push_back(std::move(calls_.back()));
    calls_.pop_back();
  }

  std::vector<RoutineHandle>& pending = pendingScratch_;
  std::vector<RoutineHandle>& kept = keptScratch_;
  pending.clear();
  kept.clear();
  pending.swap(waiting_);
  for (const RoutineHandle h : pending) {
    if (!Find(h)) continue;  // stopped while waiting
    if (!ReadyAtStep5(slots_[h.index])) {
      kept.push_back(h);
      continue;
    }
    Resume(h.index);
  }
  // Those still waiting began before any that just parked.
  kept.insert(kept.end(), waiting_.begin(), waiting_.end());
  waiting_.swap(kept);

  // By index: a call may schedule or cancel others (new ones go to calls_).
  for (size_t i = 0; i < dueNow_.size(); ++i) {
    Call& call = dueNow_[i];
    if (call.cancelled) continue;
    call.cancelled = true;  // consumed: no longer pending
    Component* c = world_.ResolveComponent(call.target);
    if (!c || c->destroying()) continue;
    if (!c->Call(call.operation, call.arg))
      Log::Error("object '{}': delayed call of unknown operation '{}'", c->gameObject().name(), call.operation);
  }
  dueNow_.clear();
}

void Scheduler::RunEndOfFrame() {
  SyncClock();
  std::vector<RoutineHandle>& pending = pendingScratch_;
  pending.clear();
  pending.swap(endOfFrame_);
  for (const RoutineHandle h : pending)
    if (Find(h)) Resume(h.index);
  pending.clear();
}

void Scheduler::OnComponentDestroyed(Component& c) {
  StopAllRoutines(c);
  CancelInvoke(c, {});
}

// ---- delayed calls ----

void Scheduler::Invoke(Component& c, std::string operation, float delaySeconds, const OpArg& arg) {
  if (c.destroying()) return;  // it would be cancelled with the component anyway
  if (!c.type() || !c.type()->FindOperation(operation)) {
    Log::Error("object '{}': cannot invoke '{}': component '{}' has no such operation", c.gameObject().name(),
               operation, c.type() ? c.type()->name : "?");
    return;
  }
  Call call;
  call.target = c.handle();
  call.operation = std::move(operation);
  call.arg = arg;
  call.due = Now() + std::max(0.0f, delaySeconds);
  call.seq = nextSeq_++;
  calls_.push_back(std::move(call));
  std::push_heap(calls_.begin(), calls_.end(), SchedCallLater);
}

void Scheduler::CancelInvoke(const Component& c, std::string_view operation) {
  const Handle h = c.handle();
  auto matches = [&](const Call& call) {
    return call.target == h && (operation.empty() || call.operation == operation);
  };
  if (std::erase_if(calls_, matches) > 0) std::make_heap(calls_.begin(), calls_.end(), SchedCallLater);
  for (Call& call : dueNow_)
    if (matches(call)) call.cancelled = true;
}

bool Scheduler::IsInvoking(const Component& c, std::string_view operation) const {
  const Handle h = c.handle();
  auto matches = [&](const Call& call) {
    return !call.cancelled && call.target == h && (operation.empty() || call.operation == operation);
  };
  return std::any_of(calls_.begin(), calls_.end(), matches) || std::any_of(dueNow_.begin(), dueNow_.end(), matches);
}

size_t Scheduler::PendingCallCount() const {
  return calls_.size() +
         static_cast<size_t>(std::count_if(dueNow_.begin(), dueNow_.end(), [](const Call& c) { return !c.cancelled; }));
}

}  // namespace th
