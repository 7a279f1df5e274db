// The frame in which level 1 is won against an ordinary frame of the same
// play (goal: within 2x). The win writes Level, LevelShow and Gold; with the
// game's store they leave the frame as one snapshot for the writer thread.
// The same play with every save written at once on the frame thread is
// printed beside it for comparison.
//
//   win_frame_bench [--plays N]
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/GameTypes.h"
#include "engine/core/World.h"
#include "engine/files/JsonFileStore.h"
#include "engine/files/JsonSceneSource.h"
#include "engine/files/ScriptedInput.h"
#include "engine/services/RecordingAnalytics.h"
#include "engine/services/RecordingHaptics.h"
#include "engine/services/RecordingSocial.h"
#include "engine/ui/UISystem.h"
#include "gameflow/Data.h"
#include "gameflow/GameManager.h"
#include "platform/Analytics.h"
#include "platform/Assets.h"
#include "platform/Haptics.h"
#include "platform/KeyValueStore.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/Social.h"
#include "throwing/ThrowerController.h"

namespace th {
namespace {

namespace fs = std::filesystem;
constexpr float kWinFrameStep = 1.0f / 60;
// 3600 steps of 1/60 s, one minute of game time; a play that has not ended by then comes back with
// won still false.
constexpr int kWinFrameMaxFrames = 60 * 60;

struct WinFramePlay {
  bool won = false;
  double winUs = 0;              // the frame that ended the level
  double winStoreUs = 0;         // of which handing the save to the writer
  std::vector<double> othersUs;  // every frame from the start tap to the win
};

// Runs the scripted level once with its own store, world and recording backends, and times each
// frame together with the store's EndFrame, since that is where the frame hands over its saves.
WinFramePlay WinFramePlayOnce(const fs::path& dataDir, JsonFileStore::Writes writes) {
  WinFramePlay play;
  // An earlier play's saved Level must not carry over, or the test for level 2 below would mean
  // nothing.
  fs::remove_all(dataDir);
  fs::create_directories(dataDir);
  JsonFileStore::Options options;
  options.writes = writes;
  options.check = &TavloGames::Data::SavedProblem;
  JsonFileStore store(dataDir, options);
  RecordingHaptics haptics;
  RecordingAnalytics analytics;
  RecordingSocial social;
  SetStore(&store);
  Haptics::SetBackend(&haptics);
  Analytics::SetBackend(&analytics);
  Social::SetBackend(&social);
  // The same seed for each play keeps the random draws alike, so the plays can be compared.
  Random::Seed(1);
  Assets::SetRoot(TOEHOLD_ASSETS_DIR);
  ScriptedInput input(1080, 1920);
  JsonSceneSource scenes(TOEHOLD_ASSETS_DIR);
  std::string error;
  if (input.LoadFile(std::string(TOEHOLD_ASSETS_DIR) + "/scripts/level1-win.json", error) && scenes.LoadBuildList()) {
    auto world = std::make_unique<World>();
    auto ui = std::make_unique<UISystem>(*world);
    world->SetScreenSize(1080, 1920);
    world->SetInputSource(&input);
    world->SetSceneSource(&scenes);
    if (world->LoadSceneNow(0)) {
      // Ends the store's frame for whatever loading the scene saved, so that this is not charged
      // to the first timed frame.
      store.EndFrame();
      for (int i = 0; i < kWinFrameMaxFrames; ++i) {
        // Read before the frame runs, because the end of the level shows as this flag falling from
        // true to false within one call of Frame.
        const bool playing = TavloGames::GameManager::IsGamePlaying;
        const auto start = std::chrono::steady_clock::now();
        world->Frame(kWinFrameStep);
        const auto framed = std::chrono::steady_clock::now();
        store.EndFrame();
        const auto end = std::chrono::steady_clock::now();
        const double us = std::chrono::duration<double, std::micro>(end - start).count();
        // Overwritten on each frame; the break below leaves the value of the frame that ended the
        // level.
        play.winStoreUs = std::chrono::duration<double, std::micro>(end - framed).count();
        if (playing && !TavloGames::GameManager::IsGamePlaying && TavloGames::ThrowerController::Started) {
          play.winUs = us;
          // The falling flag says only that play has ended; the stored level having moved on to 2
          // is what counts as a win.
          play.won = TavloGames::Data::Level() == 2;
          break;
        }
        if (TavloGames::ThrowerController::Started) play.othersUs.push_back(us);
      }
    }
    world->SetInputSource(nullptr);
    // The UI system was built on this world, so it goes first.
    ui.reset();
    world.reset();
  } else {
    std::fprintf(stderr, "win_frame_bench: %s\n", error.empty() ? "the build list did not load" : error.c_str());
  }
  // Pending saves are finished before the next play clears the directory. The store and the
  // backends are locals whose addresses were registered globally, so each is withdrawn before they
  // go out of scope.
  store.Flush();
  SetStore(nullptr);
  Haptics::SetBackend(nullptr);
  Analytics::SetBackend(nullptr);
  Social::SetBackend(nullptr);
  return play;
}

// Sorts its own copy, so the caller's order stays. An even count takes the upper of the two middle
// values: with 10 plays that is v[5], the sixth smallest. An empty list gives 0.
double WinFrameMedian(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Stops at the first play that is not won and returns false, with ratioOut left as it was.
bool WinFrameReport(const char* name, const fs::path& dataDir, JsonFileStore::Writes writes, int plays,
                    double& ratioOut) {
  std::vector<double> wins, normals, ratios, stores;
  for (int p = 0; p < plays; ++p) {
    const WinFramePlay play = WinFramePlayOnce(dataDir, writes);
    if (!play.won) {
      std::fprintf(stderr, "win_frame_bench: the win script did not win level 1\n");
      return false;
    }
    const double normal = WinFrameMedian(play.othersUs);
    wins.push_back(play.winUs);
    stores.push_back(play.winStoreUs);
    normals.push_back(normal);
    // Each win frame is divided by the median of its own play, so a machine that is slower during
    // one play affects both numbers: 300 us against 200 us gives 1.5.
    ratios.push_back(play.winUs / normal);
  }
  ratioOut = WinFrameMedian(ratios);
  std::printf(
      "%s: win frame min %.1f us, median %.1f us; normal frame (median of each play) min %.1f us, median %.1f us; "
      "win/normal min %.2fx, median %.2fx; the store's end of the win frame median %.1f us\n",
      name, *std::min_element(wins.begin(), wins.end()), WinFrameMedian(wins),
      *std::min_element(normals.begin(), normals.end()), WinFrameMedian(normals),
      *std::min_element(ratios.begin(), ratios.end()), ratioOut, WinFrameMedian(stores));
  return true;
}

int WinFrameMain(int argc, char** argv) {
  int plays = 10;
  // atoi gives 0 for text that is not a number, and max lifts 0 or a negative count to 1, so the
  // report has at least one play to take its minimum from.
  if (argc == 3 && std::string_view(argv[1]) == "--plays")
    plays = std::max(1, std::atoi(argv[2]));
  else if (argc != 1) {
    std::fprintf(stderr, "usage: win_frame_bench [--plays N]\n");
    return 2;
  }
  // Errors only: each throw and hold logs an info line.
  const int sink = Log::AddSink([](LogLevel level, std::string_view text) {
    if (level == LogLevel::Error) std::fprintf(stderr, "%.*s\n", int(text.size()), text.data());
  });
  TavloGames::RegisterGameTypes();
  std::string dir = (fs::temp_directory_path() / "toehold-winframe-XXXXXX").string();
  if (!mkdtemp(dir.data())) {
    std::perror("mkdtemp");
    return 1;
  }
  double game = 0, unbatched = 0;
  // Both reports can share one data directory because each play clears it first; the second is
  // skipped when the first fails.
  const bool ok = WinFrameReport("game store (one save per frame, on the writer thread)", fs::path(dir) / "data",
                                 JsonFileStore::Writes::Deferred, plays, game) &&
                  WinFrameReport("every save at once on the frame thread", fs::path(dir) / "data",
                                 JsonFileStore::Writes::Immediate, plays, unbatched);
  fs::remove_all(dir);
  Log::RemoveSink(sink);
  if (!ok) return 1;
  // Only the deferred store's median ratio is held against the goal, and missing it does not
  // change the exit code.
  std::printf("win frame / normal frame: %.2fx (goal at most 2x: %s)\n", game, game <= 2.0 ? "met" : "NOT met");
  return 0;
}

}  // namespace
}  // namespace th

int main(int argc, char** argv) {
  return th::WinFrameMain(argc, argv);
}
