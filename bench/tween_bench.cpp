// Cost of one tween step with many tweens running at once.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/TweenEngine.h"
#include "engine/core/World.h"
#include "platform/GameObject.h"
#include "platform/Tween.h"

namespace th {
namespace {

constexpr float kTweenBenchDt = 1.0f / 60.0f;
// Long enough that no tween ends while the benchmark runs.
constexpr float kTweenBenchDuration = 1.0e7f;

void BM_AdvancePositionTweens(benchmark::State& state) {
  World world;
  const int count = static_cast<int>(state.range(0));
  for (int i = 0; i < count; ++i) {
    GameObject& obj = world.CreateObject("mover");
    obj.transform().setPosition({float(i), 0, 0});
    Tweens::Move(obj, {float(i), 100, 5}, kTweenBenchDuration);
  }
  world.tweens().Advance(kTweenBenchDt);  // start values read outside the timing
  for (auto _ : state) world.tweens().Advance(kTweenBenchDt);
  state.counters["tweens"] = count;
  state.counters["ns/tween"] =
      benchmark::Counter(double(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_AdvancePositionTweens)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Same, with an update callback on every tween.
void BM_AdvancePositionTweensWithUpdate(benchmark::State& state) {
  World world;
  const int count = static_cast<int>(state.range(0));
  long updates = 0;
  for (int i = 0; i < count; ++i) {
    GameObject& obj = world.CreateObject("mover");
    Tweens::Move(obj, {float(i), 100, 5}, kTweenBenchDuration).OnUpdate([&updates] { ++updates; });
  }
  world.tweens().Advance(kTweenBenchDt);
  for (auto _ : state) world.tweens().Advance(kTweenBenchDt);
  benchmark::DoNotOptimize(updates);
  state.counters["tweens"] = count;
}
BENCHMARK(BM_AdvancePositionTweensWithUpdate)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Free floats through a getter and a setter.
void BM_AdvanceFloatTweens(benchmark::State& state) {
  World world;
  const int count = static_cast<int>(state.range(0));
  std::vector<float> values(static_cast<size_t>(count), 0.0f);
  for (float& v : values) Tweens::To([&v] { return v; }, [&v](float x) { v = x; }, 1.0f, kTweenBenchDuration);
  world.tweens().Advance(kTweenBenchDt);
  for (auto _ : state) world.tweens().Advance(kTweenBenchDt);
  benchmark::DoNotOptimize(values.data());
  state.counters["tweens"] = count;
}
BENCHMARK(BM_AdvanceFloatTweens)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Start and finish a batch every frame: slot reuse, no growth after warm-up.
void BM_StartAndFinishTweens(benchmark::State& state) {
  World world;
  const int count = static_cast<int>(state.range(0));
  std::vector<GameObject*> objects;
  for (int i = 0; i < count; ++i) objects.push_back(&world.CreateObject("mover"));
  for (auto _ : state) {
    for (GameObject* obj : objects) Tweens::Move(*obj, {1, 2, 3}, 0.0f);
    world.tweens().Advance(kTweenBenchDt);
  }
  state.counters["tweens"] = count;
}
BENCHMARK(BM_StartAndFinishTweens)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace th

BENCHMARK_MAIN();
