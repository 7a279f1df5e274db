#pragma once
// Delayed calls by operation name and routines, advanced by the frame loop.
//
// Time is kept as a double sum of the frame deltas, so a wait of k frame
// times at a fixed frame rate lasts exactly k frames.
//
// Delayed calls run at step 5, after the routines, in order of due time and
// then of scheduling. One is due on the first frame whose scaled time has
// reached the time it was scheduled at plus its delay; calls scheduled
// during step 5 itself (delay 0 included) run on a later frame. Several
// pending calls of one operation are all kept. A call whose component was
// destroyed does nothing; disabled components and inactive objects still
// receive their calls.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Component.h"
#include "platform/OpArg.h"
#include "platform/Ref.h"
#include "platform/Routine.h"

namespace th {

class World;

class Scheduler {
 public:
  explicit Scheduler(World& world);
  ~Scheduler();
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;

  // Frame step 5: routines waiting a frame or seconds, then due delayed calls.
  void Advance();
  // Frame step 9: routines waiting for the end of the frame.
  void RunEndOfFrame();
  // Stops the component's routines and cancels its delayed calls.
  void OnComponentDestroyed(Component& c);
  // Its object went inactive: the component's routines stop, its calls stay.
  void OnObjectDeactivated(Component& c) { StopAllRoutines(c); }

  void Invoke(Component& c, std::string operation, float delaySeconds, const OpArg& arg);
  void CancelInvoke(const Component& c, std::string_view operation);      // empty: all of c
  bool IsInvoking(const Component& c, std::string_view operation) const;  // empty: any of c

  RoutineHandle StartRoutine(Component& owner, Routine routine);
  void StopRoutine(RoutineHandle handle);
  void StopAllRoutines(const Component& owner);
  bool IsRunning(RoutineHandle handle) const;
  size_t RoutineCount() const { return liveRoutines_; }
  size_t PendingCallCount() const;

 private:
  struct RoutineSlot {
    uint32_t generation = 1;
    Routine::Frame frame;  // null when the slot is free
    Handle owner;
    RoutineWait wait = RoutineWait::None;
    long resumeFrame = 0;  // earliest frame to resume in
    double due = 0;        // seconds waits: clock value to reach
    bool running = false;  // inside resume() right now
    bool stopRequested = false;
  };
  struct Call {
    Handle target;
    std::string operation;
    OpArg arg;
    double due = 0;
    uint64_t seq = 0;
    bool cancelled = false;
  };

  void SyncClock();
  double Now() const;
  double NowRealtime() const;
  long CurrentFrame() const;
  Component* LiveOwner(const RoutineSlot& slot) const;
  RoutineHandle HandleOf(uint32_t index) const { return {index, slots_[index].generation}; }
  const RoutineSlot* Find(RoutineHandle h) const;
  // Resumes the routine in slot `index`, then files it by its new wait or ends it.
  void Resume(uint32_t index);
  void Park(uint32_t index);
  void Free(uint32_t index);
  bool ReadyAtStep5(const RoutineSlot& slot) const;

  World& world_;
  std::vector<RoutineSlot> slots_;
  std::vector<uint32_t> freeSlots_;
  size_t liveRoutines_ = 0;
  // Routines waiting for step 5, in the order they began waiting.
  std::vector<RoutineHandle> waiting_;
  std::vector<RoutineHandle> endOfFrame_;
  std::vector<RoutineHandle> pendingScratch_, keptScratch_;  // reused each frame

  static bool SchedCallLater(const Call& a, const Call& b);

  std::vector<Call> calls_;   // a heap by (due, seq)
  std::vector<Call> dueNow_;  // the batch step 5 is running; consumed ones read as cancelled
  uint64_t nextSeq_ = 1;

  double clock_ = 0, realtimeClock_ = 0;
  long syncedFrame_ = 0;
};

}  // namespace th
