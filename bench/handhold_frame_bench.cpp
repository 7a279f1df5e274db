// Frame cost against placed handholds: level 1 headless after 0, 100 and 300
// taps on the wall, one a frame, with the climber held still. (One screen of
// wall takes about 350 before every tap lands on an earlier handhold, so the
// 1,000 and 5,000 cases need a way to reach more wall.) Goals: each handhold adds at most 0.5 us to a
// frame; with 1,000 handholds a frame stays under 0.5 ms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

#include "app/GameTypes.h"
#include "climber/Climber.h"
#include "engine/core/World.h"
#include "engine/files/JsonSceneSource.h"
#include "engine/files/MemoryStore.h"
#include "engine/services/RecordingAnalytics.h"
#include "engine/services/RecordingHaptics.h"
#include "engine/services/RecordingSocial.h"
#include "engine/ui/UISystem.h"
#include "gameflow/GameManager.h"
#include "platform/Analytics.h"
#include "platform/Assets.h"
#include "platform/Haptics.h"
#include "platform/Input.h"
#include "platform/KeyValueStore.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/Scene.h"
#include "platform/Social.h"
#include "throwing/ThrowerController.h"

namespace th {
namespace {

constexpr float kHandholdBenchFrame = 1.0f / 60;
constexpr double kHandholdGoalUsEach = 0.5;
constexpr double kHandholdGoalMsAt1000 = 0.5;

// One tap a frame, sweeping a grid over the upper wall so taps rarely land on
// an earlier handhold (those throw nothing and are tried again elsewhere).
class HandholdBenchTaps : public InputSource {
 public:
  void Poll(float, InputState& state) override {
    state.pointerDown = tapping;
    state.pointerHeld = tapping;
    if (!tapping) return;
    const int col = next_ % 23, row = (next_ / 23) % 31;
    state.pointerPosition = {140.0f + col * 35.0f, 900.0f + row * 30.0f};
    ++next_;
  }
  bool tapping = false;

 private:
  int next_ = 0;
};

class HandholdBenchSession {
 public:
  HandholdBenchSession() : scenes_(TOEHOLD_ASSETS_DIR) {
    sink_ = Log::AddSink([](LogLevel level, std::string_view text) {
      if (level == LogLevel::Error) std::fprintf(stderr, "%.*s\n", int(text.size()), text.data());
    });
    TavloGames::RegisterGameTypes();
    SetStore(&store_);
    Haptics::SetBackend(&haptics_);
    Analytics::SetBackend(&analytics_);
    Social::SetBackend(&social_);
    Random::Seed(1);
    Assets::SetRoot(TOEHOLD_ASSETS_DIR);
    world_ = std::make_unique<World>();
    ui_ = std::make_unique<UISystem>(*world_);
    world_->SetScreenSize(1080, 1920);
    world_->SetInputSource(&taps_);
    world_->SetSceneSource(&scenes_);
    ok_ = scenes_.LoadBuildList() && world_->LoadSceneNow(1);
  }
  ~HandholdBenchSession() {
    world_->SetInputSource(nullptr);
    ui_.reset();
    world_.reset();
    SetStore(nullptr);
    Haptics::SetBackend(nullptr);
    Analytics::SetBackend(nullptr);
    Social::SetBackend(nullptr);
    Log::RemoveSink(sink_);
  }

  // Starts the level and taps until `count` handholds are placed; false when
  // the thrower cannot place that many.
  bool Place(size_t count) {
    if (!ok_) return false;
    for (int i = 0; i < 10; ++i) Frame();
    auto* gm = TavloGames::GameManager::Instance.get();
    auto* thrower = TavloGames::ThrowerController::Instance.get();
    if (!gm || !thrower) return false;
    gm->GameStarted();
    for (int i = 0; i < 60; ++i) Frame();
    // The climber stays put: climbing the holds would win the level and end the throwing.
    if (auto* climber = Scene::FindFirst<::Climber>()) climber->setEnabled(false);
    thrower->clickInterval = 0;
    taps_.tapping = count > 0;
    for (int frames = 0; thrower->ThrowableItems.size() < count; ++frames) {
      if (frames > int(count) * 4 + 600) {
        std::fprintf(stderr, "placed %zu of %zu; playing %d\n", thrower->ThrowableItems.size(), count,
                     int(TavloGames::GameManager::IsGamePlaying));
        return false;
      }
      // Level 1's hazards may end the level; the frame cost is what is measured here.
      TavloGames::GameManager::IsGamePlaying = true;
      Frame();
    }
    taps_.tapping = false;
    for (int i = 0; i < 120; ++i) Frame();  // the last throws land, the climber settles
    placed_ = thrower->ThrowableItems.size();
    return true;
  }
  void Frame() { world_->Frame(kHandholdBenchFrame); }
  size_t placed() const { return placed_; }
  size_t objects() const { return world_->ObjectCount(); }

 private:
  MemoryStore store_;
  RecordingHaptics haptics_;
  RecordingAnalytics analytics_;
  RecordingSocial social_;
  HandholdBenchTaps taps_;
  JsonSceneSource scenes_;
  std::unique_ptr<World> world_;
  std::unique_ptr<UISystem> ui_;
  bool ok_ = false;
  size_t placed_ = 0;
  int sink_ = 0;
};

std::map<long, double> g_handholdMedianUs;

void BM_FrameWithPlacedHandholds(benchmark::State& state) {
  const size_t count = static_cast<size_t>(state.range(0));
  HandholdBenchSession session;
  if (!session.Place(count)) {
    state.SkipWithError("could not place the handholds on level 1");
    return;
  }
  std::vector<double> us;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    session.Frame();
    us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(us.begin(), us.end());
  const double median = us[us.size() / 2];
  g_handholdMedianUs[state.range(0)] = median;
  state.counters["handholds"] = double(session.placed());
  state.counters["objects"] = double(session.objects());
  state.counters["min_us"] = us.front();
  state.counters["median_us"] = median;
  if (count > 0 && g_handholdMedianUs.count(0)) {
    state.counters["us_per_handhold"] = (median - g_handholdMedianUs[0]) / double(count);
    state.counters["goal_us_per_handhold"] = kHandholdGoalUsEach;
  }
  if (count == 1000) state.counters["goal_median_us"] = kHandholdGoalMsAt1000 * 1000;
}
BENCHMARK(BM_FrameWithPlacedHandholds)->Arg(0)->Arg(100)->Arg(300)->Iterations(600)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace th

BENCHMARK_MAIN();
