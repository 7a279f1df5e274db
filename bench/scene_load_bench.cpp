// Cost of loading a level file: read, parse, check against the registry and
// create the objects. Goal: a 2,000-object scene in 50 ms or less.
#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/World.h"
#include "engine/files/JsonSceneSource.h"
#include "platform/TypeRegistry.h"

namespace th {
namespace {

// Generates a scene file of linked objects in a temporary directory and times loading it in two
// stages. SceneBenchRegister describes the two component types, SceneBenchText writes objects that
// use them, and SceneBenchFiles puts that text on disk with a build list naming it as scene 0.
// BM_ScenePrepare stops after the checks while BM_SceneLoad also creates the objects, so the gap
// between them is roughly the cost of creation. Registration and the build list both have to come
// before the first load.
class SceneBenchMover : public Component {
 public:
  static constexpr const char* kTypeName = "SceneBenchMover";
  float speed = 0;
  Vec3 axis{0};
  std::string label;
  ObjectRef target;
};

// Its mover is written in the file as an object id. Every generated object carries a
// SceneBenchMover, so the id leads to one that has the component.
class SceneBenchSpinner : public Component {
 public:
  static constexpr const char* kTypeName = "SceneBenchSpinner";
  float rate = 0;
  int steps = 0;
  Color tint;
  Ref<SceneBenchMover> mover;
};

// The names given here must match the field keys written by SceneBenchText, since loading checks
// the file against the registry.
void SceneBenchRegister() {
  TypeRegistry::Get()
      .Register<SceneBenchMover>()
      .Field("speed", &SceneBenchMover::speed)
      .Field("axis", &SceneBenchMover::axis)
      .Field("label", &SceneBenchMover::label)
      .Field("target", &SceneBenchMover::target);
  TypeRegistry::Get()
      .Register<SceneBenchSpinner>()
      .Field("rate", &SceneBenchSpinner::rate)
      .Field("steps", &SceneBenchSpinner::steps)
      .Field("tint", &SceneBenchSpinner::tint)
      .Field("mover", &SceneBenchSpinner::mover);
}

// Groups of ten: a root and nine children; every object moves, every other
// one also spins, and references reach into the previous group.
std::string SceneBenchText(int count) {
  std::string out = "{\"objects\": [\n";
  for (int i = 0; i < count; ++i) {
    // Object 23 gets root 20 and prev 13: its parent is o20 and its target o13. Object 20 is its
    // own root, so its parent key is left out.
    const int root = i - i % 10;
    // The first group has no group before it, so its objects refer to themselves.
    const int prev = i >= 10 ? i - 10 : i;
    out += fmt::format(
        R"(  {{"id": "o{}", "name": "Object {}", "tag": "Untagged", "layer": {}, {}"transform": {{"position": [{}, {}, 0], "rotation": [0, {}, 0], "scale": [1, 1, 1]}}, "components": [)",
        i, i, i % 8, i == root ? "" : fmt::format("\"parent\": \"o{}\", ", root), i * 0.5, i % 10, i % 360);
    out += fmt::format(
        R"({{"type": "SceneBenchMover", "fields": {{"speed": {}, "axis": [0, 1, 0], "label": "mover {}", "target": "o{}"}}}})",
        1.5 + i % 7, i, prev);
    if (i % 2 == 0)
      out += fmt::format(
          R"(, {{"type": "SceneBenchSpinner", "fields": {{"rate": {}, "steps": {}, "tint": "#80ff40", "mover": "o{}"}}}})",
          90 + i % 30, i % 5, prev);
    // JSON allows no comma after the last element, so the final object closes without one.
    out += i + 1 < count ? "]},\n" : "]}\n";
  }
  return out + "]}\n";
}

class SceneBenchFiles {
 public:
  // The process id in the name keeps benchmarks running at the same time out of each other's
  // files.
  explicit SceneBenchFiles(int count)
      : dir_(std::filesystem::temp_directory_path() / fmt::format("toehold-scene-bench-{}", getpid())) {
    std::filesystem::create_directories(dir_ / "scenes");
    // The stream is a temporary, so the file is flushed and closed by the end of the statement,
    // before anything reads it.
    std::ofstream(dir_ / "build.json") << R"({"scenes": ["scenes/big.json"]})";
    const std::string text = SceneBenchText(count);
    bytes_ = text.size();
    std::ofstream(dir_ / "scenes/big.json") << text;
  }
  ~SceneBenchFiles() {
    std::error_code ec;
    // The error code overload reports failure without throwing, which matters in a destructor.
    std::filesystem::remove_all(dir_, ec);
  }
  const std::filesystem::path& dir() const { return dir_; }
  size_t bytes() const { return bytes_; }

 private:
  std::filesystem::path dir_;
  size_t bytes_ = 0;
};

// Read, parse and check only: what a failed load costs.
void BM_ScenePrepare(benchmark::State& state) {
  SceneBenchRegister();
  const SceneBenchFiles files(static_cast<int>(state.range(0)));
  JsonSceneSource source(files.dir());
  if (!source.LoadBuildList()) {
    state.SkipWithError("build list did not load");
    return;
  }
  // The result is destroyed inside the loop, so freeing it is part of the measured time.
  for (auto _ : state) benchmark::DoNotOptimize(source.Prepare(0));
  state.counters["objects"] = static_cast<double>(state.range(0));
  state.counters["KiB"] = static_cast<double>(files.bytes()) / 1024.0;
}
BENCHMARK(BM_ScenePrepare)->Arg(2000)->Unit(benchmark::kMillisecond);

// The whole load into a fresh world, creation hooks included.
void BM_SceneLoad(benchmark::State& state) {
  SceneBenchRegister();
  const SceneBenchFiles files(static_cast<int>(state.range(0)));
  JsonSceneSource source(files.dir());
  if (!source.LoadBuildList()) {
    state.SkipWithError("build list did not load");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    auto world = std::make_unique<World>();
    // The world gets a pointer to the source, which is declared outside the loop and so outlives
    // each world.
    world->SetSceneSource(&source);
    state.ResumeTiming();
    if (!world->LoadSceneNow(0)) {
      state.SkipWithError("scene did not load");
      break;
    }
    state.PauseTiming();
    // Roots and children both count, so 2,000 are expected. The check and the teardown run with
    // the clock paused.
    if (world->ObjectCount() != static_cast<size_t>(state.range(0))) state.SkipWithError("wrong object count");
    world.reset();
    state.ResumeTiming();
  }
  state.counters["objects"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_SceneLoad)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace th

BENCHMARK_MAIN();
