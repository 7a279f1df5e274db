#pragma once
// Routines: step lists that wait between steps, written as coroutines.
//
//   th::Routine Spider::Crawl() {
//     while (running) {
//       Step();
//       co_await th::WaitFrame{};
//     }
//   }
//   ... th::StartRoutine(*this, Crawl());
//
// A started routine runs at once up to its first wait. Where it resumes:
//  - WaitFrame: frame step 5 of the next frame;
//  - WaitSeconds / WaitSecondsRealtime: step 5 of the first later frame whose
//    (scaled / unscaled) time has reached the end of the wait; never the
//    frame it began waiting in, even for 0 s;
//  - WaitEndOfFrame: step 9 of the current frame; once that step has begun,
//    step 9 of the next frame.
// Routines resuming in the same step go in the order they began waiting.
// A routine belongs to the component it was started on. It stops, its frame
// destroyed without resuming, when the component is destroyed or its object
// is deactivated; disabling just the component does not stop it.
// A routine stopped while it runs (by itself or by something it calls) goes
// on to its next wait and is destroyed there.
// Write routines as member functions or free functions; a capturing lambda
// coroutine dies with the lambda object and must not be used.
#include <coroutine>
#include <cstdint>
#include <utility>

namespace th {

class Component;

enum class RoutineWait : uint8_t { None, Frame, Seconds, SecondsRealtime, EndOfFrame };

class Routine {
 public:
  struct promise_type {
    RoutineWait wait = RoutineWait::None;
    float seconds = 0;

    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    [[noreturn]] void unhandled_exception();
  };
  using Frame = std::coroutine_handle<promise_type>;

  Routine() = default;
  Routine(Routine&& o) noexcept : frame_(std::exchange(o.frame_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      Reset();
      frame_ = std::exchange(o.frame_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  // A routine never started is destroyed with its value.
  ~Routine() { Reset(); }

  bool valid() const { return static_cast<bool>(frame_); }
  // For the scheduler: takes ownership of the coroutine frame.
  Frame Release() { return std::exchange(frame_, {}); }

 private:
  explicit Routine(Frame f) : frame_(f) {}
  void Reset() {
    if (frame_) frame_.destroy();
    frame_ = {};
  }
  Frame frame_;
};

namespace detail {
struct RoutineAwait {
  RoutineWait kind;
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Frame f) const noexcept {
    f.promise().wait = kind;
    f.promise().seconds = seconds;
  }
  void await_resume() const noexcept {}
};
}  // namespace detail

struct WaitFrame : detail::RoutineAwait {
  WaitFrame() : RoutineAwait{RoutineWait::Frame, 0} {}
};
// Scaled time: a time scale of 0 holds it.
struct WaitSeconds : detail::RoutineAwait {
  explicit WaitSeconds(float s) : RoutineAwait{RoutineWait::Seconds, s} {}
};
struct WaitSecondsRealtime : detail::RoutineAwait {
  explicit WaitSecondsRealtime(float s) : RoutineAwait{RoutineWait::SecondsRealtime, s} {}
};
struct WaitEndOfFrame : detail::RoutineAwait {
  WaitEndOfFrame() : RoutineAwait{RoutineWait::EndOfFrame, 0} {}
};

// Generational: reads as not running once its routine ended or was stopped.
struct RoutineHandle {
  uint32_t index = 0xffffffffu;
  uint32_t generation = 0;
  bool empty() const { return index == 0xffffffffu; }
  bool operator==(const RoutineHandle&) const = default;
};

// On the current world. Starting on a destroyed component or an inactive
// object logs an error and returns an empty handle; the routine never runs.
RoutineHandle StartRoutine(Component& owner, Routine routine);
void StopRoutine(RoutineHandle handle);
void StopAllRoutines(Component& owner);
bool IsRoutineRunning(RoutineHandle handle);

}  // namespace th
