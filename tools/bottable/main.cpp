// toehold_bot_table: plays every level of a build list with the player bot,
// headless and in parallel processes, and prints the table of how it went.
// With --check it exits 1 unless every level passes its proof (BotTable.h).
#include <fmt/format.h>
#include <stdlib.h>

#include <CLI/CLI.hpp>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "BotTable.h"

namespace {

using th::bottable::LevelRuns;
using th::bottable::RunResult;

// One run to make. The level is a position in the levels list, not the build index, and the two
// differ as soon as --levels skips some.
struct Job {
  size_t level;  // index into the levels
  std::string player;
  int seed;
  RunResult result;
};

// The shell takes everything between single quotes literally except the quote itself, which has to
// close the string, add an escaped quote and open it again: it's becomes 'it'\''s'.
std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// One headless run with a data directory of its own, so every run starts from a fresh install.
RunResult RunOne(const std::string& binary, const std::string& assets, const std::string& build, int level,
                 const std::string& player, int seed, double seconds) {
  // mkdtemp overwrites the six X in place, so dir names the real directory afterwards.
  std::string dir = (std::filesystem::temp_directory_path() / "toehold-bot-XXXXXX").string();
  RunResult failed;
  if (!mkdtemp(dir.data())) {
    failed.error = "cannot make a data directory";
    return failed;
  }
  // The careless and idle players are autoplay modes of their own; the others are skills of the
  // "play" mode, so expert becomes "--autoplay play --skill expert".
  const bool skilled = player != "careless" && player != "idle";
  std::string command = fmt::format(
      "{} --headless --assets {} --build {} --data-dir {} --scene {} --seconds {} --until-end --seed {} "
      "--autoplay {}{} 2>/dev/null",
      Quote(binary), Quote(assets), Quote(build), Quote(dir), level, seconds, seed, skilled ? "play" : player,
      skilled ? " --skill " + player : std::string());
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    // Reads to the end of the output before pclose waits; a game blocked on a full pipe would
    // otherwise never exit.
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    const int status = pclose(pipe);
    if (status != 0) failed.error = fmt::format("the game exited with status {}", status);
  } else {
    failed.error = "cannot start the game";
  }
  // Comes before the failure return, so the directory is removed after a failed run too. An error
  // while removing does not change the run's result.
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
  if (!failed.error.empty()) return failed;
  return th::bottable::ParseSummary(out);
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Plays every level of a build list with the player bot and prints the table."};
  std::string binary = TOEHOLD_BINARY, assets = TOEHOLD_ASSETS_DIR, build = "build.json";
  int seeds = 10;
  // hardware_concurrency may return 0 when it cannot tell, and a pool of no threads would play
  // nothing.
  int jobs = int(std::max(1u, std::thread::hardware_concurrency()));
  double seconds = 150;
  bool check = false;
  std::vector<int> only, pending;
  app.add_option("--binary", binary, "The toehold binary")->capture_default_str();
  app.add_option("--assets", assets, "Its assets directory")->capture_default_str();
  app.add_option("--build", build, "The build list inside the assets directory")->capture_default_str();
  app.add_option("--seeds", seeds, "Seeds per player and level (the idle player takes at most 3)")
      ->check(CLI::PositiveNumber)
      ->capture_default_str();
  app.add_option("--jobs", jobs, "Runs at once")->check(CLI::PositiveNumber)->capture_default_str();
  app.add_option("--seconds", seconds, "Longest run of a level, in simulated seconds")->capture_default_str();
  app.add_option("--levels", only, "Only these build indices")->delimiter(',');
  app.add_option("--pending", pending, "Levels being remade: shown, but their proof does not count")->delimiter(',');
  app.add_flag("--check", check, "Exit 1 unless every level passes its proof");
  CLI11_PARSE(app, argc, argv);

  // A file that cannot be opened also ends up in the catch, because parsing an empty stream
  // throws, as does a missing "scenes" key.
  int sceneCount = 0;
  try {
    std::ifstream in(std::filesystem::path(assets) / build);
    sceneCount = int(nlohmann::json::parse(in).at("scenes").size());
  } catch (const std::exception& e) {
    std::cerr << "toehold_bot_table: cannot read the build list " << build << " in " << assets << ": " << e.what()
              << "\n";
    return 2;
  }
  std::vector<LevelRuns> levels;
  const std::set<int> wanted(only.begin(), only.end()), later(pending.begin(), pending.end());
  // Scene 0 is not played: a list of 4 scenes gives levels 1 to 3. Indices in --levels beyond the
  // list match nothing.
  for (int level = 1; level < sceneCount; ++level) {
    if (!wanted.empty() && !wanted.count(level)) continue;
    LevelRuns runs;
    runs.level = level;
    runs.pending = later.count(level) > 0;
    levels.push_back(runs);
  }

  // The list is complete before any thread starts, because growing it could move the jobs while
  // workers write to them. With 10 seeds a level gets 43 jobs: 4 players with 10 each and idle
  // with 3.
  std::vector<Job> work;
  for (size_t i = 0; i < levels.size(); ++i)
    for (const std::string& player : th::bottable::kPlayers)
      for (int seed = 1; seed <= (player == "idle" ? std::min(seeds, 3) : seeds); ++seed)
        work.push_back({i, player, seed, {}});
  std::atomic<size_t> next{0};
  std::vector<std::thread> pool;
  for (int j = 0; j < jobs; ++j)
    pool.emplace_back([&] {
      // The atomic counter hands each index to exactly one thread, and a thread writes only the
      // result of its own job, so no lock is needed. A thread ends when its index is past the
      // list.
      for (size_t k; (k = next++) < work.size();)
        work[k].result =
            RunOne(binary, assets, build, levels[work[k].level].level, work[k].player, work[k].seed, seconds);
    });
  // The results may be read only after every worker has finished.
  for (std::thread& t : pool) t.join();

  // Goes in job order, not finishing order, so the table does not depend on thread timing. Climb
  // and hazards come from the last readable run; with none, the defaults stay and the unread runs
  // themselves fail the level.
  for (const Job& job : work) {
    LevelRuns& level = levels[job.level];
    level.byPlayer[job.player].push_back(job.result);
    if (job.result.ok) {
      level.climb = job.result.climb;
      level.hazards = job.result.hazards;
    }
  }
  std::cout << th::bottable::Table(levels);
  if (!check) return 0;
  bool passed = true;
  for (const LevelRuns& level : levels) {
    for (const std::string& failure : th::bottable::ProofFailures(level)) {
      std::cout << (level.pending ? "pending, not counted: " : "FAILED: ") << failure << "\n";
      // A pending level leaves passed as it was; a failure of any other level makes it false for
      // good.
      passed = passed && level.pending;
    }
  }
  std::cout << (passed ? "every level passes its proof\n" : "some levels fail their proof\n");
  return passed ? 0 : 1;
}
