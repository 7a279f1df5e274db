// Peak memory of a headless run of scene 0 (target: 30 MB or less). Runs the
// real toehold binary with --report-memory, so the figure is the game's own
// process and not this program's.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "support/BenchProcess.h"

namespace th {
namespace {

void BM_HeadlessPeakMemory(benchmark::State& state) {
  std::string dataDir = (std::filesystem::temp_directory_path() / "toehold-membench-XXXXXX").string();
  if (!mkdtemp(dataDir.data())) {
    state.SkipWithError("cannot create a temporary data directory");
    return;
  }
  const long frames = state.range(0);
  const std::vector<std::string> args = {TOEHOLD_BINARY,   "--headless",           "--scene",    "0",
                                         "--frames",       std::to_string(frames), "--data-dir", dataDir,
                                         "--report-memory"};
  long peakKb = 0, childKb = 0;
  for (auto _ : state) {
    const bench::BinaryRun run = bench::RunBinary(args);
    if (run.exitCode != 0 || run.reportedPeakKb <= 0) {
      state.SkipWithError(("the headless run failed:\n" + run.output).c_str());
      break;
    }
    peakKb = std::max(peakKb, run.reportedPeakKb);
    childKb = std::max(childKb, run.childMaxRssKb);
  }
  std::error_code ec;
  std::filesystem::remove_all(dataDir, ec);
  state.counters["frames"] = double(frames);
  state.counters["peak_rss_MB"] = double(peakKb) / 1024.0;
  state.counters["wait4_rss_MB"] = double(childKb) / 1024.0;
  state.counters["target_MB"] = 30;
}
BENCHMARK(BM_HeadlessPeakMemory)->Arg(600)->Arg(3600)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace th

BENCHMARK_MAIN();
