// Peak memory of a headless run of scene 0 (target: 30 MB or less). Runs the
// real toehold binary with --report-memory, so the figure is the game's own
// process and not this program's.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace th {
namespace {

struct MemoryBenchRun {
  int exitCode = -1;
  long reportedKb = -1;  // the runner's own peak-rss-kb line
  long childMaxRssKb = -1;  // the same figure as the kernel reports it to the parent
  std::string output;
};

MemoryBenchRun MemoryBenchRunHeadless(const std::vector<std::string>& args) {
  MemoryBenchRun run;
  int fds[2];
  if (pipe(fds) != 0) return run;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  if (rc != 0) {
    close(fds[0]);
    return run;
  }
  char buffer[4096];
  ssize_t n;
  while ((n = read(fds[0], buffer, sizeof buffer)) > 0) run.output.append(buffer, size_t(n));
  close(fds[0]);
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.childMaxRssKb = usage.ru_maxrss;
  const std::string key = "peak-rss-kb: ";
  if (const size_t at = run.output.find(key); at != std::string::npos)
    run.reportedKb = std::atol(run.output.c_str() + at + key.size());
  return run;
}

void BM_HeadlessPeakMemory(benchmark::State& state) {
  std::string dataDir = (std::filesystem::temp_directory_path() / "toehold-membench-XXXXXX").string();
  if (!mkdtemp(dataDir.data())) {
    state.SkipWithError("cannot create a temporary data directory");
    return;
  }
  const long frames = state.range(0);
  const std::vector<std::string> args = {TOEHOLD_BINARY, "--headless", "--scene", "0", "--frames",
                                         std::to_string(frames), "--data-dir", dataDir, "--report-memory"};
  long peakKb = 0, childKb = 0;
  for (auto _ : state) {
    const MemoryBenchRun run = MemoryBenchRunHeadless(args);
    if (run.exitCode != 0 || run.reportedKb <= 0) {
      state.SkipWithError(("the headless run failed:\n" + run.output).c_str());
      break;
    }
    peakKb = std::max(peakKb, run.reportedKb);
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
