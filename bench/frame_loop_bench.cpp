// Cost of one World::Frame with many live components (target: 10,000
// components with an empty per-frame step in 0.3 ms or less).
#include <benchmark/benchmark.h>

#include "engine/core/World.h"
#include "platform/Component.h"
#include "platform/GameObject.h"
#include "platform/TypeRegistry.h"

namespace th {
namespace {

constexpr float kFrameBenchDt = 1.0f / 60.0f;

class FrameBenchEmptyFrame : public Component {
 public:
  static constexpr const char* kTypeName = "FrameBenchEmptyFrame";
  void OnFrame() override {}
};

// Overrides no per-frame hook, so the loop should skip it entirely.
class FrameBenchNoHooks : public Component {
 public:
  static constexpr const char* kTypeName = "FrameBenchNoHooks";
};

template <class C>
void FrameBenchRun(benchmark::State& state) {
  TypeRegistry::Get().Register<C>();
  World world;
  const int count = static_cast<int>(state.range(0));
  const int perObject = static_cast<int>(state.range(1));
  world.BeginCreationBatch();
  for (int i = 0; i < count / perObject; ++i) {
    GameObject& obj = world.CreateObject("bench");
    for (int k = 0; k < perObject; ++k) obj.AddComponent<C>();
  }
  world.EndCreationBatch();
  world.Frame(kFrameBenchDt);  // first-frame steps outside the timing
  for (auto _ : state) world.Frame(kFrameBenchDt);
  state.counters["components"] = double(world.components().size());
  state.counters["ns/component"] = benchmark::Counter(
      double(world.components().size()), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_FrameEmptyOnFrame(benchmark::State& state) {
  FrameBenchRun<FrameBenchEmptyFrame>(state);
}
// args: components, components per object
BENCHMARK(BM_FrameEmptyOnFrame)->Args({10000, 1})->Args({10000, 10})->Unit(benchmark::kMicrosecond);

void BM_FrameNoHooks(benchmark::State& state) {
  FrameBenchRun<FrameBenchNoHooks>(state);
}
BENCHMARK(BM_FrameNoHooks)->Args({10000, 1})->Unit(benchmark::kMicrosecond);

void BM_FrameEmptyWorld(benchmark::State& state) {
  World world;
  for (auto _ : state) world.Frame(kFrameBenchDt);
}
BENCHMARK(BM_FrameEmptyWorld)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace th

BENCHMARK_MAIN();
