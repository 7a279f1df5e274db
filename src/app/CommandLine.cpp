/*
 * Turns the program's arguments into a RunOptions value, or into an exit code when the run should
 * not start. CLI11 handles the flags, their exclusions and simple checks; the values it cannot
 * judge well, such as whole numbers, run length and asset paths, are held as text or double and
 * checked by hand after the parse. Results gather in a local copy that reaches the caller's
 * options only after the last check has passed. The asset root must be resolved before the build
 * list, because the test for staying inside compares the two resolved paths.
 */
#include "app/CommandLine.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <string>

#include "app/InstallLayout.h"
#include "engine/files/AssetFiles.h"

#ifndef TOEHOLD_VERSION
// Must be a string literal when the build defines it, since it is joined to "toehold " at compile
// time for --version.
#define TOEHOLD_VERSION "0"
#endif

namespace th {

namespace {

// Whole numbers are read from the flag's own text, so "-1" or a value past
// the range is refused rather than wrapped or clamped into a different run.
bool ClWhole(const std::string& text, const char* flag, unsigned long long max, unsigned long long& out,
             std::ostream& err) {
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, out);
  // A number that fits the type but exceeds max has already been stored in out here, so callers
  // must not use out after false.
  if (ec == std::errc::result_out_of_range || (ec == std::errc{} && ptr == end && out > max)) {
    err << flag << ": " << text << " is out of range (0 to " << max << ")\n";
    return false;
  }
  // Catches empty text and a minus sign, which the unsigned read rejects, and trailing characters:
  // "12x" parses as 12 but stops before the end.
  if (ec != std::errc{} || ptr != end) {
    err << flag << ": " << text << " is not a whole number of 0 or more\n";
    return false;
  }
  return true;
}

// Compares whole path components, so /a/assets2 is not inside /a/assets. Both paths must already
// be resolved, because ".." and links are not followed here.
bool ClInside(const std::filesystem::path& path, const std::filesystem::path& dir) {
  auto p = path.begin();
  for (auto d = dir.begin(); d != dir.end(); ++d, ++p)
    if (p == path.end() || *p != *d) return false;
  // Equal paths give false: the path must name something below dir, not dir itself.
  return p != path.end();
}

}  // namespace

// An empty result means go on with the filled options; a value is the exit code to stop with,
// which is 0 after --help or --version.
std::optional<int> CommandLine::Parse(int argc, const char* const* argv, RunOptions& options, std::ostream& out,
                                      std::ostream& err) {
  CLI::App app{"toehold: tap the wall to throw handholds, climb to the top."};
  app.name("toehold");
  RunOptions o;
  // May be empty when no assets folder is found; that is reported after the parse, so --help still
  // works and --assets can supply one.
  o.assetsDir = InstallLayout::AssetsFor(InstallLayout::ExecutableDir());
  double seconds = 0;
  std::string script, dataDir, logFile, screenshot, frameReport, assetsDir = o.assetsDir.string();

  app.set_version_flag("--version", "toehold " TOEHOLD_VERSION);
  app.add_flag("--headless", o.headless, "Run without a window, at a fixed 1/60 s frame time");
  bool fullscreen = false, windowed = false;
  CLI::Option* full = app.add_flag("--fullscreen", fullscreen, "Desktop: start in full screen");
  app.add_flag("--windowed", windowed, "Desktop: start in a window")->excludes(full);
  // The defaults start as text too, so a flag left out passes through ClWhole and comes back as
  // the same default.
  std::string sceneText = std::to_string(o.scene), framesText = std::to_string(o.frames),
              seedText = std::to_string(o.seed);
  app.add_option("--scene", sceneText, "Build index of the scene to load first")->capture_default_str();
  CLI::Option* frames = app.add_option("--frames", framesText, "Number of frames to run")->capture_default_str();
  CLI::Option* secs = app.add_option("--seconds", seconds, "Simulated seconds to run, instead of --frames")
                          ->check(CLI::NonNegativeNumber);
  frames->excludes(secs);
  app.add_option("--script", script, "JSON input script of taps, holds, keys and axes")->check(CLI::ExistingFile);
  app.add_option("--seed", seedText, "Seed of the random source")->capture_default_str();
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
  // Looks the other option up by name, so --script has to be registered before this line.
  autoplay->excludes("--script");
  app.add_option("--skill", o.skill, "The bot's skill: novice, normal or expert")
      ->check(CLI::IsMember({"novice", "normal", "expert"}))
      ->needs(autoplay)
      ->capture_default_str();
  app.add_flag("--keep-playing", o.keepPlaying, "The bot presses Continue on the end panel and plays on")
      ->needs(autoplay);
  app.add_flag("--until-end", o.untilEnd, "Headless: stop the run one second after the level ends");
  std::string record;
  app.add_option("--record", record, "Write what was tapped and pressed as an input script for --script");
  // For the memory benchmark: prints the peak resident size at the end.
  app.add_flag("--report-memory", o.reportMemory)->group("");
  // For the frame-time benchmark: the desktop run's own measurements.
  app.add_option("--frame-report", frameReport)->group("");

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // Prints help or version text to out and errors to err. CLI11's various failure codes all
    // become kUsageError.
    const int code = app.exit(e, out, err);
    return code == 0 ? 0 : kUsageError;
  }
  unsigned long long whole = 0;
  if (!ClWhole(sceneText, "--scene", INT_MAX, whole, err)) return kUsageError;
  o.scene = static_cast<int>(whole);
  if (!ClWhole(seedText, "--seed", UINT64_MAX, whole, err)) return kUsageError;
  o.seed = whole;
  if (!ClWhole(framesText, "--frames", kMaxFrames, whole, err)) return kUsageError;
  o.frames = static_cast<long>(whole);
  // True only if --seconds was given; otherwise its initial 0 would replace the frame count.
  if (*secs) {
    // NaN compares false with any limit, so it needs its own test before the cast to long.
    if (!std::isfinite(seconds) || seconds > kMaxFrames / kFramesPerSecond) {
      err << "--seconds: " << seconds << " is out of range (0 to " << kMaxFrames / static_cast<long>(kFramesPerSecond)
          << ")\n";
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
  {
    // One absolute root, whatever the working directory or the path's links.
    std::error_code ec;
    // Needs the directory to exist, and reports failure through ec instead of throwing.
    const std::filesystem::path root = std::filesystem::canonical(assetsDir, ec);
    if (ec) {
      err << "--assets: " << assetsDir << ": " << ec.message() << "\n";
      return kUsageError;
    }
    assetsDir = root.string();
    // A link inside the assets directory may point anywhere; what it resolves to must stay inside.
    const std::filesystem::path build = std::filesystem::weakly_canonical(root / o.buildList, ec);
    // The weak form accepts a path whose last parts do not exist, so a missing build list is not
    // refused here.
    if (ec || !ClInside(build, root)) {
      err << "--build: " << o.buildList << " resolves to " << (ec ? ec.message() : build.string())
          << ", outside the assets directory " << root.string() << "\n";
      return kUsageError;
    }
  }
  // With neither flag, the default in RunOptions stands; the two exclude each other, so --windowed
  // alone sets false.
  if (fullscreen || windowed) o.fullscreen = fullscreen;
  // Records that a length was asked for, even if it equals the default.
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
