#include "app/CommandLine.h"

#include <CLI/CLI.hpp>
#include <cmath>
#include <ostream>
#include <string>

#include "app/InstallLayout.h"
#include "engine/files/AssetFiles.h"

#ifndef TOEHOLD_VERSION
#define TOEHOLD_VERSION "0"
#endif

namespace th {

std::optional<int> CommandLine::Parse(int argc, const char* const* argv, RunOptions& options, std::ostream& out,
                                      std::ostream& err) {
  CLI::App app{"toehold: tap the wall to throw handholds, climb to the top."};
  app.name("toehold");
  RunOptions o;
  o.assetsDir = InstallLayout::AssetsFor(InstallLayout::ExecutableDir());
  double seconds = 0;
  std::string script, dataDir, logFile, screenshot, frameReport, assetsDir = o.assetsDir.string();

  app.set_version_flag("--version", "toehold " TOEHOLD_VERSION);
  app.add_flag("--headless", o.headless, "Run without a window, at a fixed 1/60 s frame time");
  bool fullscreen = false, windowed = false;
  CLI::Option* full = app.add_flag("--fullscreen", fullscreen, "Desktop: start in full screen");
  app.add_flag("--windowed", windowed, "Desktop: start in a window")->excludes(full);
  app.add_option("--scene", o.scene, "Build index of the scene to load first")->capture_default_str();
  CLI::Option* frames = app.add_option("--frames", o.frames, "Number of frames to run")
                            ->check(CLI::NonNegativeNumber)
                            ->capture_default_str();
  CLI::Option* secs = app.add_option("--seconds", seconds, "Simulated seconds to run, instead of --frames")
                          ->check(CLI::NonNegativeNumber);
  frames->excludes(secs);
  app.add_option("--script", script, "JSON input script of taps, holds, keys and axes")->check(CLI::ExistingFile);
  // The check sees the text, so "-1" is refused instead of wrapping around.
  app.add_option("--seed", o.seed, "Seed of the random source")->check(CLI::NonNegativeNumber)->capture_default_str();
  app.add_option("--data-dir", dataDir, "Directory of the saved progress (default: $XDG_DATA_HOME/toehold)");
  app.add_option("--log", logFile, "Also write every log line to this file");
  app.add_option("--assets", assetsDir, "Assets directory holding the build lists (build.json)")
      ->check(CLI::ExistingDirectory)
      ->capture_default_str();
  app.add_option("--build", o.buildList, "Build list of scenes inside the assets directory, e.g. demos/wallclimb.json")
      ->capture_default_str();
  app.add_option("--screenshot", screenshot, "Desktop: write the last of the frames as this PNG");
  CLI::Option* autoplay =
      app.add_option("--autoplay", o.autoplay,
                     "A bot plays by tapping: play (the default), careless (blind to hazards) or idle (start only)")
          ->expected(0, 1)
          ->default_str("play")
          ->check(CLI::IsMember({"play", "careless", "idle"}));
  autoplay->excludes("--script");
  app.add_option("--skill", o.skill, "The bot's skill: novice, normal or expert")
      ->check(CLI::IsMember({"novice", "normal", "expert"}))
      ->needs(autoplay)
      ->capture_default_str();
  app.add_flag("--keep-playing", o.keepPlaying, "The bot presses Continue on the end panel and plays on")
      ->needs(autoplay);
  std::string record;
  app.add_option("--record", record, "Write what was tapped and pressed as an input script for --script");
  // For the memory benchmark: prints the peak resident size at the end.
  app.add_flag("--report-memory", o.reportMemory)->group("");
  // For the frame-time benchmark: the desktop run's own measurements.
  app.add_option("--frame-report", frameReport)->group("");

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    const int code = app.exit(e, out, err);
    return code == 0 ? 0 : kUsageError;
  }
  if (*secs) {
    if (!std::isfinite(seconds) || seconds > 1e7) {
      err << "--seconds: " << seconds << " is not a usable duration\n";
      return kUsageError;
    }
    // A hair under the exact product, so 5 s is 300 frames and not 301.
    o.frames = static_cast<long>(std::ceil(seconds * kFramesPerSecond - 1e-6));
  }
  {
    std::string normal, error;
    if (!AssetFiles(assetsDir).Normalize(o.buildList, normal, error)) {
      err << "--build: " << error << "\n";
      return kUsageError;
    }
    o.buildList = normal;
  }
  if (assetsDir.empty()) {
    const std::filesystem::path bin = InstallLayout::ExecutableDir();
    err << "toehold: no assets found beside the program (looked in";
    for (const char* dir : InstallLayout::kAssetsBesideBinary) err << " " << (bin / dir).lexically_normal().string();
    err << "); give --assets DIR\n";
    return kNoAssets;
  }
  if (fullscreen || windowed) o.fullscreen = fullscreen;
  o.lengthGiven = *frames || *secs;
  o.screenshot = screenshot;
  o.frameReport = frameReport;
  o.script = script;
  o.record = record;
  o.dataDir = dataDir;
  o.logFile = logFile;
  o.assetsDir = assetsDir;
  options = std::move(o);
  return std::nullopt;
}

}  // namespace th
