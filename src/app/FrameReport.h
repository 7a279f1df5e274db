#pragma once
// What a desktop run measured of itself, for the frame-time benchmark: the
// work time of every frame (the world's frame with its drawing and the
// buffer swap, without the wait for the next frame), when the first frame
// was shown (and the first of each scene), the peak resident memory and the
// private memory at the end. Written as JSON at the end:
//
//   {"frameMs": [..], "firstFrameMs": 212.4, "firstFrameUnixNs": 1766...,
//    "sceneFirstFrameUnixNs": {"0": 1766..., "1": 1766...}, "peakRssKb": 118000,
//    "privateKb": 52000, "renderer": "llvmpipe (LLVM 15.0.6, 256 bits)", "width": 540, "height": 960}
//
// firstFrameMs counts from main(); the Unix times let a caller who noted the
// wall clock before starting the process count from there. privateKb is the
// anonymous and shared-memory part of the resident set: without the program
// and library files mapped in (a software renderer's compiler among them).
//
// frameScene holds the scene each frame ran in. When the frame bench's
// allocation counter is preloaded, frameNews and frameMallocs hold each
// frame's heap allocations on the main thread: C++ ones (the game, engine
// and UI) and every malloc (the GL driver's too); otherwise they are empty.
#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace th {

class FrameReport {
 public:
  using Clock = std::chrono::steady_clock;

  // Call as early in main() as possible.
  static void MarkProcessStart();

  void SetRenderer(std::string name, int width, int height);
  void FrameShown(int scene);  // after each buffer swap, with the scene it showed
  FrameReport();
  void FrameBegun();                            // before each frame's work
  void FrameWorked(double seconds, int scene);  // after it: its work time and the scene it ran in
  // False with the reason when the file cannot be written.
  bool Write(const std::filesystem::path& file, std::string& error) const;

 private:
  using AllocationCounts = void (*)(unsigned long* news, unsigned long* mallocs);
  AllocationCounts counts_ = nullptr;
  unsigned long newsAtStart_ = 0, mallocsAtStart_ = 0;
  std::vector<float> frameMs_;
  std::vector<int> frameScene_;
  std::vector<unsigned long> frameNews_, frameMallocs_;
  double firstFrameMs_ = -1;
  long long firstFrameUnixNs_ = 0;
  std::map<int, long long> sceneFirstFrameUnixNs_;
  std::string renderer_;
  int width_ = 0, height_ = 0;
};

}  // namespace th
