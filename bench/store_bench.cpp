// Cost of the per-write save (every store write is followed by one) and of
// the random source and idle debug drawing, which run every frame.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "engine/files/JsonFileStore.h"
#include "platform/DebugDraw.h"
#include "platform/Random.h"

namespace {

// Each argument is the number of integer keys stored beside Gold, so 8 and 64 show how the cost of
// a save grows with the size of the store.
void BM_JsonFileStoreSave(benchmark::State& state) {
  std::string templ = (std::filesystem::temp_directory_path() / "toehold-bench-XXXXXX").string();
  // mkdtemp replaces the X characters in place, so from here on templ holds the name of the
  // directory it made.
  if (!mkdtemp(templ.data())) {
    state.SkipWithError("mkdtemp failed");
    return;
  }
  {
    // The inner block ends the store's life before remove_all deletes its directory.
    th::JsonFileStore store(templ);
    for (int i = 0; i < state.range(0); ++i) store.SetInt("ItemStatus" + std::to_string(i), 1);
    float gold = 1;
    for (auto _ : state) {
      // Gold goes 51, 101, 151 and so on, which gives each timed save a changed value to write.
      store.SetFloat("Gold", gold += 50);
      benchmark::DoNotOptimize(store.Save());
    }
  }
  std::filesystem::remove_all(templ);
}
BENCHMARK(BM_JsonFileStoreSave)->Arg(8)->Arg(64)->Unit(benchmark::kMicrosecond);

void BM_RandomIntRange(benchmark::State& state) {
  th::Random::Seed(1);
  for (auto _ : state) benchmark::DoNotOptimize(th::Random::Range(0, 360));
}
BENCHMARK(BM_RandomIntRange);

void BM_RandomFloatRange(benchmark::State& state) {
  th::Random::Seed(1);
  for (auto _ : state) benchmark::DoNotOptimize(th::Random::Range(1.0f, 1.75f));
}
BENCHMARK(BM_RandomFloatRange);

void BM_DebugDrawLineNotRecording(benchmark::State& state) {
  th::Vec3 a{0, 0, 0}, b{1, 2, 3};
  for (auto _ : state) {
    benchmark::DoNotOptimize(a);
    th::Debug::DrawLine(a, b, th::Color{1, 0, 0, 1}, 10);
  }
}
BENCHMARK(BM_DebugDrawLineNotRecording);

}  // namespace

BENCHMARK_MAIN();
