// Frame times of the desktop game playing level 1 at 540 x 960 under Mesa's
// software renderer, the time from starting the program to its first frame
// on screen, and its peak memory. Targets: 99th-percentile frame 8 ms or
// less, first frame within 300 ms, level 1's within 250 ms, at most 120 MB,
// and no C++ heap allocation in a steady frame: one more run preloads the
// allocation counter (support/AllocationCounter.cpp) and leaves level 1
// alone after its start button.
//
// Runs the real toehold binary under xvfb-run (skipped, with a message, when
// xvfb-run is missing), from the build's scene 0 as a player starts it, with
// level 1's winning tap script: the start button, the climb, the end panel. Frames are the
// fixed 1/60 s steps a --frame-report run takes, unpaced, so each frame's
// figure is its work (game, drawing, buffer swap) and not the wait for the
// display. The
// game measures itself (--frame-report); the start counts from the moment
// just before the program is executed.
//
//   desktop_frame_bench [--runs N] [--frames N]
//   taskset -c 0,1 desktop_frame_bench     # as on a machine with two cores
#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace th {
namespace {

constexpr double kFrameBenchP99TargetMs = 8;
constexpr double kFrameBenchFirstFrameTargetMs = 300;
constexpr double kFrameBenchMemoryTargetMb = 120;
constexpr double kFrameBenchLevelTargetMs = 250;
constexpr long kFrameBenchIdleFrames = 600;
constexpr long kFrameBenchSteadyFrom = 180;  // frames in, well after level 1 has settled

std::string FrameBenchFindInPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    const std::filesystem::path candidate = std::filesystem::path(dir) / program;
    if (!dir.empty() && access(candidate.c_str(), X_OK) == 0) return candidate.string();
  }
  return {};
}

// Level 1's own winning taps (they climb to the top and end on the end
// panel); taps spread over the wall if the level ships none.
std::string FrameBenchScript(const std::filesystem::path& dir, double seconds) {
  const std::filesystem::path shipped = std::filesystem::path(TOEHOLD_ASSETS_DIR) / "scripts/level1-win.json";
  if (std::filesystem::exists(shipped)) return shipped.string();
  const int wall[][2] = {{400, 1150}, {680, 1320}, {460, 1500}, {620, 1240}, {380, 1420}, {700, 1560}};
  nlohmann::json events = nlohmann::json::array();
  events.push_back({{"time", 1.0}, {"tap", {540, 520}}});
  int i = 0;
  for (double t = 1.8; t < seconds; t += 0.7, ++i)
    events.push_back({{"time", t}, {"tap", {wall[i % 6][0], wall[i % 6][1]}}});
  const std::filesystem::path file = dir / "taps.json";
  std::ofstream(file) << nlohmann::json{{"events", events}}.dump(1) << "\n";
  return file.string();
}

int FrameBenchRun(const std::vector<std::string>& args, const std::filesystem::path& log, bool countAllocations) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  env.emplace_back("LIBGL_ALWAYS_SOFTWARE=1");  // Mesa's software renderer even where a GPU is present
  if (countAllocations) env.emplace_back(std::string("LD_PRELOAD=") + TOEHOLD_ALLOC_COUNTER);
  std::vector<char*> argv, envp;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

double FrameBenchPercentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t at = std::min(values.size() - 1, static_cast<size_t>(p * static_cast<double>(values.size())));
  return values[at];
}

struct FrameBenchResult {
  std::vector<double> frameMs;
  double firstFrameMs = 0, firstLevelFrameMs = 0;
  double peakMb = 0, privateMb = 0;
  std::string renderer;
  int width = 0, height = 0;
  std::vector<int> frameScene;
  std::vector<double> frameNews, frameMallocs;
};

bool FrameBenchRead(const std::filesystem::path& report, const std::filesystem::path& launch, FrameBenchResult& out,
                    std::string& error) {
  std::ifstream in(report);
  nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
  long long launchedNs = 0;
  std::ifstream(launch) >> launchedNs;
  if (j.is_discarded() || !j.contains("frameMs") || launchedNs <= 0) {
    error = "no frame report was written";
    return false;
  }
  for (double ms : j["frameMs"]) out.frameMs.push_back(ms);
  out.firstFrameMs = static_cast<double>(j["firstFrameUnixNs"].get<long long>() - launchedNs) / 1e6;
  const auto& scenes = j["sceneFirstFrameUnixNs"];
  if (!scenes.contains("1")) {
    error = "level 1 was never shown";
    return false;
  }
  out.firstLevelFrameMs = static_cast<double>(scenes["1"].get<long long>() - launchedNs) / 1e6;
  out.peakMb = j["peakRssKb"].get<double>() / 1024.0;
  out.privateMb = j["privateKb"].get<double>() / 1024.0;
  out.renderer = j["renderer"].get<std::string>();
  out.width = j["width"].get<int>();
  out.height = j["height"].get<int>();
  if (j.contains("frameScene")) out.frameScene = j["frameScene"].get<std::vector<int>>();
  if (j.contains("frameNews")) out.frameNews = j["frameNews"].get<std::vector<double>>();
  if (j.contains("frameMallocs")) out.frameMallocs = j["frameMallocs"].get<std::vector<double>>();
  return true;
}

int FrameBenchMain(int argc, char** argv) {
  int runs = 3;
  long frames = 1080;  // the winning climb and the end panel
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string flag = argv[i];
    if (flag == "--runs")
      runs = std::max(1, std::atoi(argv[i + 1]));
    else if (flag == "--frames")
      frames = std::max(60L, std::atol(argv[i + 1]));
  }
  const std::string xvfb = FrameBenchFindInPath("xvfb-run");
  if (xvfb.empty()) {
    std::printf("desktop_frame_bench: skipped, xvfb-run is not installed (scripts/setup installs it)\n");
    return 0;
  }
  std::string dir = (std::filesystem::temp_directory_path() / "toehold-framebench-XXXXXX").string();
  if (!mkdtemp(dir.data())) {
    std::fprintf(stderr, "desktop_frame_bench: cannot create a temporary directory\n");
    return 1;
  }
  const std::filesystem::path tmp(dir);
  const std::string script = FrameBenchScript(tmp, static_cast<double>(frames) / 60.0);

  std::vector<double> allFrames, firstFrames, firstLevelFrames;
  double peakMb = 0, privateMb = 0;
  std::string renderer;
  int width = 0, height = 0;
  for (int run = 1; run <= runs; ++run) {
    std::filesystem::remove_all(tmp / "data");  // every run starts as a new player on level 1
    const std::vector<std::string> args = {xvfb,
                                           "-a",
                                           "-s",
                                           "-screen 0 1080x1920x24",
                                           "/bin/sh",
                                           "-c",
                                           "date +%s%N > \"$0\"; exec \"$@\"",
                                           (tmp / "launch.txt").string(),
                                           TOEHOLD_BINARY,
                                           "--data-dir",
                                           (tmp / "data").string(),
                                           "--script",
                                           script,
                                           "--frames",
                                           std::to_string(frames),
                                           "--frame-report",
                                           (tmp / "report.json").string()};
    std::filesystem::remove(tmp / "report.json");
    const int code = FrameBenchRun(args, tmp / "log.txt", false);
    FrameBenchResult r;
    std::string error;
    if (code != 0 || !FrameBenchRead(tmp / "report.json", tmp / "launch.txt", r, error)) {
      std::ifstream log(tmp / "log.txt");
      std::stringstream text;
      text << log.rdbuf();
      std::fprintf(stderr, "desktop_frame_bench: run %d failed (exit %d) %s\n%s", run, code, error.c_str(),
                   text.str().c_str());
      return 1;
    }
    const double worst = *std::max_element(r.frameMs.begin(), r.frameMs.end());
    const long over =
        std::count_if(r.frameMs.begin(), r.frameMs.end(), [](double ms) { return ms > kFrameBenchP99TargetMs; });
    std::printf(
        "run %d: median %.2f ms, p99 %.2f ms, worst %.1f ms, %ld of %zu frames over %.0f ms, "
        "first frame %.0f ms (level 1 %.0f ms), peak %.1f MB (private %.1f MB at the end)\n",
        run, FrameBenchPercentile(r.frameMs, 0.5), FrameBenchPercentile(r.frameMs, 0.99), worst, over, r.frameMs.size(),
        kFrameBenchP99TargetMs, r.firstFrameMs, r.firstLevelFrameMs, r.peakMb, r.privateMb);
    std::fflush(stdout);
    allFrames.insert(allFrames.end(), r.frameMs.begin(), r.frameMs.end());
    firstFrames.push_back(r.firstFrameMs);
    firstLevelFrames.push_back(r.firstLevelFrameMs);
    peakMb = std::max(peakMb, r.peakMb);
    privateMb = std::max(privateMb, r.privateMb);
    renderer = r.renderer;
    width = r.width;
    height = r.height;
  }

  // Allocations: one more run with the counter preloaded, level 1 started
  // and then left alone, its frames counted from well after the start.
  const std::filesystem::path idle = tmp / "idle.json";
  std::ofstream(idle) << R"({"events": [{"time": 1, "tap": [540, 520]}]})"
                      << "\n";
  std::filesystem::remove_all(tmp / "data");
  std::filesystem::remove(tmp / "report.json");
  const std::vector<std::string> idleArgs = {xvfb,
                                             "-a",
                                             "-s",
                                             "-screen 0 1080x1920x24",
                                             "/bin/sh",
                                             "-c",
                                             "date +%s%N > \"$0\"; exec \"$@\"",
                                             (tmp / "launch.txt").string(),
                                             TOEHOLD_BINARY,
                                             "--data-dir",
                                             (tmp / "data").string(),
                                             "--script",
                                             idle.string(),
                                             "--frames",
                                             std::to_string(kFrameBenchIdleFrames),
                                             "--frame-report",
                                             (tmp / "report.json").string()};
  FrameBenchResult steady;
  std::string steadyError;
  const int steadyCode = FrameBenchRun(idleArgs, tmp / "log.txt", true);
  const bool counted = steadyCode == 0 &&
                       FrameBenchRead(tmp / "report.json", tmp / "launch.txt", steady, steadyError) &&
                       !steady.frameNews.empty();
  std::vector<double> steadyNews, steadyMallocs;
  for (size_t i = static_cast<size_t>(kFrameBenchSteadyFrom); counted && i < steady.frameNews.size(); ++i) {
    if (i >= steady.frameScene.size() || steady.frameScene[i] != 1) continue;
    steadyNews.push_back(steady.frameNews[i]);
    steadyMallocs.push_back(steady.frameMallocs[i]);
  }
  std::filesystem::remove_all(tmp);

  const double p99 = FrameBenchPercentile(allFrames, 0.99);
  const double first = FrameBenchPercentile(firstFrames, 0.5);
  auto verdict = [](bool ok) { return ok ? "within target" : "OVER TARGET"; };
  // The cores this process may run on (taskset narrows them), which the
  // software renderer's threads share with the game.
  cpu_set_t usable;
  CPU_ZERO(&usable);
  const int cores = sched_getaffinity(0, sizeof(usable), &usable) == 0
                        ? CPU_COUNT(&usable)
                        : static_cast<int>(sysconf(_SC_NPROCESSORS_ONLN));
  std::printf("\nlevel 1 at %d x %d, %s, %d runs of %ld frames (%d cores)\n", width, height, renderer.c_str(), runs,
              frames, cores);
  std::printf("  median frame      %6.2f ms\n", FrameBenchPercentile(allFrames, 0.5));
  std::printf("  p99 frame         %6.2f ms   target <= %.0f ms: %s\n", p99, kFrameBenchP99TargetMs,
              verdict(p99 <= kFrameBenchP99TargetMs));
  std::printf("  start to 1st frame%6.0f ms   target <= %.0f ms: %s (median of runs)\n", first,
              kFrameBenchFirstFrameTargetMs, verdict(first <= kFrameBenchFirstFrameTargetMs));
  const double level = FrameBenchPercentile(firstLevelFrames, 0.5);
  std::printf("  start to level 1  %6.0f ms   target <= %.0f ms: %s (its first frame, after the loader's; median)\n",
              level, kFrameBenchLevelTargetMs, verdict(level <= kFrameBenchLevelTargetMs));
  std::printf("  peak memory       %6.1f MB   target <= %.0f MB: %s (largest run, resident set)\n", peakMb,
              kFrameBenchMemoryTargetMb, verdict(peakMb <= kFrameBenchMemoryTargetMb));
  std::printf("  private memory    %6.1f MB   (at the end: the resident set without mapped files)\n", privateMb);
  if (steadyNews.empty()) {
    std::printf("  allocations       not counted (%s)\n",
                counted ? "no steady level 1 frames" : "the counted run failed");
    return 0;
  }
  const double newsMax = *std::max_element(steadyNews.begin(), steadyNews.end());
  const long framesWithNews = std::count_if(steadyNews.begin(), steadyNews.end(), [](double n) { return n > 0; });
  std::printf(
      "  C++ allocations   %6.0f max  target 0 a steady frame: %s (median %.0f; %ld of %zu level 1 frames "
      "left alone allocate; game, engine and UI)\n",
      newsMax, verdict(newsMax == 0), FrameBenchPercentile(steadyNews, 0.5), framesWithNews, steadyNews.size());
  std::printf(
      "  all mallocs       %6.0f max  (median %.0f a steady frame, on the main thread, the GL driver's included)\n",
      *std::max_element(steadyMallocs.begin(), steadyMallocs.end()), FrameBenchPercentile(steadyMallocs, 0.5));
  return 0;
}

}  // namespace
}  // namespace th

int main(int argc, char** argv) {
  return th::FrameBenchMain(argc, argv);
}
