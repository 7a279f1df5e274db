#pragma once
// The game's command line.
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>

namespace th {

struct RunOptions {
  bool headless = false;
  int scene = 0;
  long frames = 600;  // from --frames, or --seconds at 60 frames a second
  std::uint64_t seed = 1;
  std::filesystem::path script;   // empty: no scripted input
  std::filesystem::path dataDir;  // empty: the XDG default
  std::filesystem::path logFile;  // empty: errors on stderr only
  std::filesystem::path assetsDir;
  std::string buildList = "build.json";  // inside assetsDir
  bool reportMemory = false;
  std::filesystem::path screenshot;   // desktop: the last frame as a PNG
  std::filesystem::path frameReport;  // desktop: frame times and memory as JSON
  bool lengthGiven = false;           // --frames or --seconds was given
  std::string autoplay;               // the bot's plan: "play", "careless", "idle"; empty: no bot
  std::string skill = "normal";       // the bot's skill
  bool keepPlaying = false;           // the bot continues through end panels
  std::filesystem::path record;       // write what was pressed as an input script
  std::optional<bool> fullscreen;     // --fullscreen or --windowed; nothing: neither was given
  bool untilEnd = false;              // headless: stop a second after the level ends
};

class CommandLine {
 public:
  static constexpr int kUsageError = 2;
  static constexpr int kNoAssets = 1;  // none beside the program and no --assets
  static constexpr float kFramesPerSecond = 60.0f;
  // The longest run: 10 million seconds (about four months) of frames.
  static constexpr long kMaxFrames = 600'000'000;

  // Fills `options` from argv. Returns an exit code when the program should
  // stop now: 0 after --help or --version, kUsageError (with the reason on
  // `err`) for bad flags or values, kNoAssets when no assets are found;
  // nothing when it should run.
  static std::optional<int> Parse(int argc, const char* const* argv, RunOptions& options, std::ostream& out,
                                  std::ostream& err);
};

}  // namespace th
