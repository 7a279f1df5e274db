// Cost of the scheduler's frame step with many routines and delayed calls.
#include <benchmark/benchmark.h>

#include "engine/core/Scheduler.h"
#include "engine/core/World.h"
#include "platform/Routine.h"
#include "platform/TypeRegistry.h"

namespace th {
namespace {

class SchedBenchTicker : public Component {
 public:
  static constexpr const char* kTypeName = "BenchSchedTicker";
  int ticks = 0;
  void Tick() { ++ticks; }
  Routine EveryFrame() {
    for (;;) {
      ++ticks;
      co_await WaitFrame{};
    }
  }
  Routine EverySeconds(float s) {
    for (;;) {
      ++ticks;
      co_await WaitSeconds{s};
    }
  }
};

void SchedBenchRegister() {
  static const bool once = [] {
    TypeRegistry::Get().Register<SchedBenchTicker>().Op("Tick", &SchedBenchTicker::Tick);
    return true;
  }();
  (void)once;
}

// One frame with N routines that each resume every frame.
void BM_RoutinesResumingEveryFrame(benchmark::State& state) {
  SchedBenchRegister();
  World world;
  for (int i = 0; i < state.range(0); ++i) {
    auto* t = world.CreateObject("t").AddComponent<SchedBenchTicker>();
    StartRoutine(*t, t->EveryFrame());
  }
  for (auto _ : state) world.Frame(1.0f / 60);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RoutinesResumingEveryFrame)->Arg(100)->Arg(1000)->Arg(10000);

// N routines waiting one second: most frames only look at them.
void BM_RoutinesMostlyWaiting(benchmark::State& state) {
  SchedBenchRegister();
  World world;
  for (int i = 0; i < state.range(0); ++i) {
    auto* t = world.CreateObject("t").AddComponent<SchedBenchTicker>();
    StartRoutine(*t, t->EverySeconds(1.0f));
  }
  for (auto _ : state) world.Frame(1.0f / 60);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RoutinesMostlyWaiting)->Arg(100)->Arg(1000)->Arg(10000);

// Scheduling N delayed calls spread over one second, then running them all.
void BM_DelayedCalls(benchmark::State& state) {
  SchedBenchRegister();
  World world;
  auto* t = world.CreateObject("t").AddComponent<SchedBenchTicker>();
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    for (int i = 0; i < n; ++i) t->Invoke("Tick", static_cast<float>((i * 7919) % n) / static_cast<float>(n));
    while (world.scheduler().PendingCallCount() > 0) world.Frame(1.0f / 60);
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_DelayedCalls)->Arg(100)->Arg(1000)->Arg(10000);

}  // namespace
}  // namespace th

BENCHMARK_MAIN();
