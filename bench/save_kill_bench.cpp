// Kills a player's process with SIGKILL in the middle of level ends, over and
// over, and checks the save left behind each time: it must be a complete
// file, and a level counted as won must have its reward paid.
//
//   save_kill_bench [--rounds N] [--max-delay-ms M] [--dir DIR] [--unbatched]
//
// Each round forks a child that opens the data directory as the game does
// (deferred writes on their own thread), then ends a level every frame, a
// win or a loss, through the real GameManager, pacing frames 1 ms apart. The
// parent kills it at a random moment within M ms (default 8) of its first
// level end and reads prefs.json itself. Progress carries over from round to round. Prints the
// figures and exits 1 if any save was torn, empty, inconsistent or went back.
// --unbatched writes each setter's save at once on the frame thread instead,
// which shows what the loop catches: a level counted without its reward.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <thread>

#include "app/GameTypes.h"
#include "engine/core/World.h"
#include "engine/files/JsonFileStore.h"
#include "engine/services/RecordingAnalytics.h"
#include "engine/services/RecordingHaptics.h"
#include "engine/services/RecordingSocial.h"
#include "gameflow/Data.h"
#include "gameflow/GameManager.h"
#include "platform/Analytics.h"
#include "platform/Haptics.h"
#include "platform/KeyValueStore.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/Social.h"

namespace th {
namespace {

namespace fs = std::filesystem;

// The child: plays level ends until it is killed. Never returns.
// Writes a byte to `ready` once the first level end is handed to the writer.
[[noreturn]] void KillLoopPlay(const fs::path& dir, unsigned seed, int ready, bool unbatched) {
  Log::AddSink([](LogLevel level, std::string_view text) {
    if (level == LogLevel::Error) std::fprintf(stderr, "child: %.*s\n", int(text.size()), text.data());
  });
  TavloGames::RegisterGameTypes();
  RecordingHaptics haptics;
  RecordingAnalytics analytics;
  RecordingSocial social;
  Haptics::SetBackend(&haptics);
  Analytics::SetBackend(&analytics);
  Social::SetBackend(&social);
  Random::Seed(seed);
  JsonFileStore::Options options;
  options.writes = unbatched ? JsonFileStore::Writes::Immediate : JsonFileStore::Writes::Deferred;
  options.check = &TavloGames::Data::SavedProblem;
  JsonFileStore store(dir, options);
  SetStore(&store);
  World world;
  std::mt19937 coin(seed);
  for (;;) {
    GameObject& holder = world.CreateObject("GameManager");
    auto* manager = holder.AddComponent<TavloGames::GameManager>();
    world.Frame(1.0f / 60);
    manager->GameEnded(coin() % 4 != 0);  // mostly wins, some losses
    world.Frame(1.0f / 60);
    store.EndFrame();
    if (ready >= 0) {
      [[maybe_unused]] const ssize_t n = write(ready, "r", 1);
      close(ready);
      ready = -1;
    }
    analytics.events.clear();
    haptics.played.clear();
    world.Destroy(holder);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

struct KillLoopSave {
  long level = 1, levelShow = 1;
  double gold = 1;
};

// Empty string when `text` is a good save; fills `save`.
std::string KillLoopRead(const std::string& text, KillLoopSave& save) {
  if (text.empty()) return "empty file";
  nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
  if (doc.is_discarded()) return "not JSON (torn?)";
  if (!doc.is_object() || !doc.contains("ints") || !doc.contains("floats")) return "not a save's shape";
  const auto& ints = doc["ints"];
  const auto& floats = doc["floats"];
  if (ints.contains("Level")) save.level = ints["Level"].get<long>();
  if (ints.contains("LevelShow")) save.levelShow = ints["LevelShow"].get<long>();
  if (floats.contains("Gold")) {
    if (!floats["Gold"].is_number()) return "gold is not a number";
    save.gold = floats["Gold"].get<double>();
  }
  return {};
}

std::string KillLoopReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int KillLoopMain(int argc, char** argv) {
  long rounds = 1000;
  int maxDelayMs = 8;
  fs::path dir;
  bool unbatched = false;
  for (int i = 1; i < argc; i += 2) {
    const std::string flag = argv[i];
    if (flag == "--unbatched") {
      unbatched = true;
      --i;
    } else if (i + 1 >= argc) {
      std::fprintf(stderr, "save_kill_bench: %s needs a value\n", argv[i]);
      return 2;
    } else if (flag == "--rounds")
      rounds = std::atol(argv[i + 1]);
    else if (flag == "--max-delay-ms")
      maxDelayMs = std::atoi(argv[i + 1]);
    else if (flag == "--dir")
      dir = argv[i + 1];
    else {
      std::fprintf(stderr, "usage: save_kill_bench [--rounds N] [--max-delay-ms M] [--dir DIR] [--unbatched]\n");
      return 2;
    }
  }
  if (rounds <= 0 || maxDelayMs <= 0) {
    std::fprintf(stderr, "save_kill_bench: --rounds and --max-delay-ms must be positive\n");
    return 2;
  }
  bool ownDir = false;
  if (dir.empty()) {
    std::string templ = (fs::temp_directory_path() / "toehold-kill-XXXXXX").string();
    if (!mkdtemp(templ.data())) {
      std::perror("mkdtemp");
      return 1;
    }
    dir = templ;
    ownDir = true;
  }
  fs::create_directories(dir);
  const fs::path prefs = dir / JsonFileStore::kFileName;

  std::mt19937 rng(12345);
  std::uniform_int_distribution<int> delayUs(0, maxDelayMs * 1000);
  KillLoopSave last;
  long bad = 0, wentBack = 0, unchanged = 0, tempsLeft = 0, kept = 0, levelsWon = 0;
  const auto start = std::chrono::steady_clock::now();
  for (long round = 0; round < rounds; ++round) {
    std::fflush(nullptr);
    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
      std::perror("pipe");
      return 1;
    }
    const pid_t child = fork();
    if (child < 0) {
      std::perror("fork");
      return 1;
    }
    if (child == 0) {
      close(pipeFds[0]);
      KillLoopPlay(dir, static_cast<unsigned>(round + 1), pipeFds[1], unbatched);
    }
    close(pipeFds[1]);
    char byte = 0;
    [[maybe_unused]] const ssize_t got = read(pipeFds[0], &byte, 1);  // 0 when the child died early
    close(pipeFds[0]);
    std::this_thread::sleep_for(std::chrono::microseconds(delayUs(rng)));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);

    for (const auto& e : fs::directory_iterator(dir)) {
      const std::string name = e.path().filename().string();
      if (name.starts_with("prefs.json.tmp")) ++tempsLeft;
      if (name.starts_with("prefs.json.corrupt-")) ++kept;
    }
    if (!fs::exists(prefs)) {
      if (last.level != 1 || last.gold != 1) {
        ++bad;
        std::printf("round %ld: prefs.json is gone after progress was saved\n", round);
      }
      continue;
    }
    KillLoopSave now, backup;
    std::string problem = KillLoopRead(KillLoopReadFile(prefs), now);
    if (problem.empty() && fs::exists(dir / "prefs.json.bak")) {
      problem = KillLoopRead(KillLoopReadFile(dir / "prefs.json.bak"), backup);
      if (!problem.empty())
        problem = "prefs.json.bak: " + problem;
      else if (backup.level > now.level)
        problem = "prefs.json.bak is ahead of prefs.json";
    }
    const long won = now.level - last.level;
    // Each win pays 50 plus less than the level shown; a loss pays nothing.
    const double paid = now.gold - last.gold;
    if (problem.empty() && now.level != now.levelShow) problem = "Level and LevelShow disagree";
    if (problem.empty() && won >= 0 && (paid < 50.0 * double(won) || paid > double(won) * (50.0 + double(now.level))))
      problem = "gold paid (" + std::to_string(paid) + ") does not match " + std::to_string(won) + " levels won";
    if (!problem.empty()) {
      ++bad;
      std::printf("round %ld: %s\n", round, problem.c_str());
      continue;
    }
    if (won < 0 || paid < 0) {
      ++wentBack;
      std::printf("round %ld: progress went back from level %ld to %ld\n", round, last.level, now.level);
    }
    if (won == 0 && paid == 0) ++unchanged;
    levelsWon += won > 0 ? won : 0;
    last = now;
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("rounds: %ld (kill within %d ms of the first level end; %s)\n", rounds, maxDelayMs,
              unbatched ? "each write saved at once" : "one save per frame, off the frame thread");
  std::printf("levels won on disk: %ld (level %ld, gold %.0f)\n", levelsWon, last.level, last.gold);
  std::printf("rounds that saved nothing new: %ld\n", unchanged);
  std::printf("temp files seen after a kill (swept by the next start): %ld\n", tempsLeft);
  std::printf("torn, empty or inconsistent saves: %ld (goal 0)\n", bad);
  std::printf("saves that went back: %ld (goal 0)\n", wentBack);
  std::printf("saves set aside as corrupt: %ld (goal 0)\n", kept);
  std::printf("wall time: %.1f s\n", seconds);
  if (ownDir) fs::remove_all(dir);
  return bad == 0 && wentBack == 0 && kept == 0 ? 0 : 1;
}

}  // namespace
}  // namespace th

int main(int argc, char** argv) {
  return th::KillLoopMain(argc, argv);
}
