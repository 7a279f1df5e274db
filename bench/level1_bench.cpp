// Level 1 played headless with its win script: the simulation from the first
// tap (the start button) to the win, in this process (target: at least 600x
// faster than real time), and the peak memory of the real toehold binary
// playing the whole script (target: 40 MB or less).
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/GameTypes.h"
#include "engine/core/World.h"
#include "engine/files/JsonSceneSource.h"
#include "engine/files/MemoryStore.h"
#include "engine/files/ScriptedInput.h"
#include "engine/services/RecordingAnalytics.h"
#include "engine/services/RecordingHaptics.h"
#include "engine/services/RecordingSocial.h"
#include "engine/ui/UISystem.h"
#include "gameflow/Data.h"
#include "gameflow/GameManager.h"
#include "platform/Analytics.h"
#include "platform/Assets.h"
#include "platform/Haptics.h"
#include "platform/KeyValueStore.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/Social.h"
#include "support/BenchProcess.h"
#include "throwing/ThrowerController.h"

namespace th {
namespace {

constexpr float kLevel1BenchFrame = 1.0f / 60;
constexpr float kLevel1BenchFirstTap = 1.0f;  // the script's start-button tap
constexpr int kLevel1BenchMaxFrames = 60 * 60;
const std::string kLevel1BenchScript = std::string(TOEHOLD_ASSETS_DIR) + "/scripts/level1-win.json";

// What the headless runner sets up around a world, with in-memory backends.
class Level1BenchSession {
 public:
  Level1BenchSession() : input_(1080, 1920), scenes_(TOEHOLD_ASSETS_DIR) {
    // Errors only: each throw and hold logs an info line.
    sink_ = Log::AddSink([](LogLevel level, std::string_view text) {
      if (level == LogLevel::Error) std::fprintf(stderr, "%.*s\n", int(text.size()), text.data());
    });
    TavloGames::RegisterGameTypes();
    SetStore(&store_);
    Haptics::SetBackend(&haptics_);
    Analytics::SetBackend(&analytics_);
    Social::SetBackend(&social_);
    Random::Seed(1);
    Assets::SetRoot(TOEHOLD_ASSETS_DIR);
    std::string error;
    ok_ = input_.LoadFile(kLevel1BenchScript, error) && scenes_.LoadBuildList();
    if (!ok_) Log::Error("level1 bench: {}", error.empty() ? "the build list did not load" : error);
    world_ = std::make_unique<World>();
    ui_ = std::make_unique<UISystem>(*world_);
    world_->SetScreenSize(1080, 1920);
    world_->SetInputSource(&input_);
    world_->SetSceneSource(&scenes_);
    ok_ = ok_ && world_->LoadSceneNow(0);
  }
  ~Level1BenchSession() {
    world_->SetInputSource(nullptr);
    ui_.reset();
    world_.reset();
    SetStore(nullptr);
    Haptics::SetBackend(nullptr);
    Analytics::SetBackend(nullptr);
    Social::SetBackend(nullptr);
    Log::RemoveSink(sink_);
  }

  bool ok() const { return ok_; }
  // Frames until the pointer goes down for the first time.
  void RunUpToTheFirstTap() {
    while (world_->time().unscaledSinceStart + kLevel1BenchFrame < kLevel1BenchFirstTap - 1e-4f) Frame();
  }
  // Frames until the level has ended; false when it did not within the cap.
  bool RunToTheEnd() {
    for (int i = 0; i < kLevel1BenchMaxFrames; ++i) {
      Frame();
      ++frames_;
      if (TavloGames::ThrowerController::Started && !TavloGames::GameManager::IsGamePlaying) return true;
    }
    return false;
  }
  int frames() const { return frames_; }
  bool won() const { return TavloGames::Data::Level() == 2; }

 private:
  void Frame() { world_->Frame(kLevel1BenchFrame); }

  MemoryStore store_;
  RecordingHaptics haptics_;
  RecordingAnalytics analytics_;
  RecordingSocial social_;
  ScriptedInput input_;
  JsonSceneSource scenes_;
  std::unique_ptr<World> world_;
  std::unique_ptr<UISystem> ui_;
  bool ok_ = false;
  int frames_ = 0;
  int sink_ = 0;
};

void BM_Level1FirstTapToWin(benchmark::State& state) {
  double simulated = 0, wall = 0, fastest = 0;
  int frames = 0;
  for (auto _ : state) {
    Level1BenchSession session;
    if (!session.ok()) {
      state.SkipWithError("level 1 or its win script did not load");
      break;
    }
    session.RunUpToTheFirstTap();
    const auto start = std::chrono::steady_clock::now();
    const bool ended = session.RunToTheEnd();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(seconds);
    if (!ended || !session.won()) {
      state.SkipWithError("the win script did not win level 1");
      break;
    }
    frames = session.frames();
    simulated += frames * double(kLevel1BenchFrame);
    wall += seconds;
    if (fastest == 0 || seconds < fastest) fastest = seconds;
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["frames"] = frames;
  state.counters["simulated_s"] = frames * double(kLevel1BenchFrame);
  state.counters["x_real_time"] = wall > 0 ? simulated / wall : 0;
  // The fastest run: the figure least disturbed by other work on the machine.
  state.counters["x_real_time_best"] = fastest > 0 ? frames * double(kLevel1BenchFrame) / fastest : 0;
  state.counters["target_x"] = 600;
  state.counters["bench_peak_rss_MB"] = double(usage.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_Level1FirstTapToWin)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

// The runner's own peak-rss-kb line from a won run, or -1.
long Level1BenchBinaryPeakKb(const std::vector<std::string>& args, std::string& output) {
  const bench::BinaryRun run = bench::RunBinary(args);
  output = run.output;
  if (run.exitCode != 0 || output.find("result: won") == std::string::npos) return -1;
  return run.reportedPeakKb;
}

void BM_Level1BinaryPeakMemory(benchmark::State& state) {
  std::string dataDir = (std::filesystem::temp_directory_path() / "toehold-level1bench-XXXXXX").string();
  if (!mkdtemp(dataDir.data())) {
    state.SkipWithError("cannot create a temporary data directory");
    return;
  }
  long peakKb = 0;
  for (auto _ : state) {
    std::error_code ec;
    std::filesystem::remove(std::filesystem::path(dataDir) / "prefs.json", ec);
    std::string output;
    const long kb = Level1BenchBinaryPeakKb({TOEHOLD_BINARY, "--headless", "--script", kLevel1BenchScript, "--seconds",
                                             "18", "--data-dir", dataDir, "--report-memory"},
                                            output);
    if (kb <= 0) {
      state.SkipWithError(("the headless run did not win level 1:\n" + output).c_str());
      break;
    }
    peakKb = std::max(peakKb, kb);
  }
  std::error_code ec;
  std::filesystem::remove_all(dataDir, ec);
  state.counters["peak_rss_MB"] = double(peakKb) / 1024.0;
  state.counters["target_MB"] = 40;
}
BENCHMARK(BM_Level1BinaryPeakMemory)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace th

BENCHMARK_MAIN();
