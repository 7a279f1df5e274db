/*
 * Collects timings and allocation counts while a desktop run goes on, then writes them as one JSON
 * object. FrameBegun stores the allocation counters, FrameWorked appends the frame's time, scene
 * and counter differences, and FrameShown notes when the first frame and each scene's first frame
 * appeared. The start time is shared by the whole process, outside the object, so it can be set
 * before a report exists.
 */
#include "app/FrameReport.h"

#include <dlfcn.h>
#include <fmt/format.h>
#include <sys/resource.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>

namespace th {

namespace {
// The static is set on first use. Without MarkProcessStart that would be the first FrameShown, and
// firstFrameMs_ would come out near zero.
FrameReport::Clock::time_point& FrameReportStart() {
  static FrameReport::Clock::time_point start = FrameReport::Clock::now();
  return start;
}
}  // namespace

void FrameReport::MarkProcessStart() {
  FrameReportStart() = Clock::now();
}

void FrameReport::SetRenderer(std::string name, int width, int height) {
  renderer_ = std::move(name);
  width_ = width;
  height_ = height;
}

void FrameReport::FrameShown(int scene) {
  // firstFrameMs_ stays at -1 until the first frame, so a scene already in the map leaves early
  // and a new scene later in the run adds only its own entry.
  if (firstFrameMs_ >= 0 && sceneFirstFrameUnixNs_.count(scene)) return;
  const long long unixNs =
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  sceneFirstFrameUnixNs_.emplace(scene, unixNs);
  if (firstFrameMs_ >= 0) return;
  firstFrameMs_ = std::chrono::duration<double, std::milli>(Clock::now() - FrameReportStart()).count();
  firstFrameUnixNs_ = unixNs;
}

FrameReport::FrameReport() {
  // Null unless a library already loaded into the process exports the symbol, so each use of
  // counts_ is guarded.
  counts_ = reinterpret_cast<AllocationCounts>(dlsym(RTLD_DEFAULT, "toehold_main_thread_allocations"));
  // Room for ten minutes of frames, so recording them allocates nothing itself.
  constexpr size_t kFrames = 36000;
  frameMs_.reserve(kFrames);
  frameScene_.reserve(kFrames);
  if (counts_) {
    frameNews_.reserve(kFrames);
    frameMallocs_.reserve(kFrames);
  }
}

void FrameReport::FrameBegun() {
  if (counts_) counts_(&newsAtStart_, &mallocsAtStart_);
}

void FrameReport::FrameWorked(double seconds, int scene) {
  unsigned long news = 0, mallocs = 0;
  // Read before the push_backs below: if a vector grows there, that allocation falls between two
  // frames and is charged to neither.
  if (counts_) counts_(&news, &mallocs);
  frameMs_.push_back(static_cast<float>(seconds * 1000.0));
  frameScene_.push_back(scene);
  if (counts_) {
    frameNews_.push_back(news - newsAtStart_);
    frameMallocs_.push_back(mallocs - mallocsAtStart_);
  }
}

bool FrameReport::Write(const std::filesystem::path& file, std::string& error) const {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  long privateKb = 0;
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("RssAnon:", 0) == 0 || line.rfind("RssShmem:", 0) == 0)
      privateKb += std::atol(line.c_str() + line.find(':') + 1);
  nlohmann::json scenes = nlohmann::json::object();
  // JSON object keys are strings, so scene 1 becomes "1".
  for (const auto& [scene, ns] : sceneFirstFrameUnixNs_) scenes[std::to_string(scene)] = ns;
  const nlohmann::json report = {{"frameMs", frameMs_},
                                 {"frameScene", frameScene_},
                                 {"frameNews", frameNews_},
                                 {"frameMallocs", frameMallocs_},
                                 {"firstFrameMs", firstFrameMs_},
                                 {"firstFrameUnixNs", firstFrameUnixNs_},
                                 {"sceneFirstFrameUnixNs", scenes},
                                 {"peakRssKb", usage.ru_maxrss},
                                 {"privateKb", privateKb},
                                 {"renderer", renderer_},
                                 {"width", width_},
                                 {"height", height_}};
  std::ofstream out(file);
  out << report.dump() << "\n";
  if (!out) {
    error = fmt::format("{}: cannot write the frame report", file.string());
    return false;
  }
  return true;
}

}  // namespace th
