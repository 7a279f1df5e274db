/*
 * Builds a world with its session, input and store, steps it by a fixed frame time and prints a
 * summary of the end state. The constructor registers the summary lines as callbacks, which read
 * the run through member pointers. Run points those members at its own locals and clears them
 * before it returns, so outside Run the callbacks see null and fall back to placeholder text. The
 * save is flushed before the summary prints, because one line reports whether it reached the disk.
 */
#include "app/HeadlessRunner.h"

#include <fmt/format.h>
#include <sys/resource.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <ostream>

#include "app/AutoPlayer.h"
#include "app/GameSession.h"
#include "app/InputRecorder.h"
#include "app/RunSetup.h"
#include "app/RunStoreScope.h"
#include "engine/core/World.h"
#include "engine/files/ScriptedInput.h"
#include "gameflow/Data.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/Transform.h"
#include "ui/FixedFormat.h"

namespace th {

namespace {

constexpr float kHeadlessFrameTime = 1.0f / CommandLine::kFramesPerSecond;
constexpr int kHeadlessScreenWidth = RunSetup::kScriptWidth, kHeadlessScreenHeight = RunSetup::kScriptHeight;

// FNV-1a over the object tree: two runs that end in the same state print the
// same value, and any difference in names, activity or poses shows.
class HeadlessStateHash {
 public:
  // Xor first, then multiply; the 64-bit product wraps by design. Each byte depends on those
  // before it, so the order of the calls is part of the hash.
  void Bytes(const void* data, size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) value_ = (value_ ^ p[i]) * 0x100000001b3ull;
  }
  void Text(const std::string& s) {
    Bytes(s.data(), s.size());
    // Adds the literal's terminating zero byte as a separator, so the pair "ab", "c" hashes
    // differently from "a", "bc".
    Bytes("", 1);
  }
  // Hashes the bit patterns, not the values: 0.0 and -0.0 compare equal but give different hashes.
  void Floats(const float* f, size_t n) { Bytes(f, n * sizeof(float)); }
  void Object(const GameObject& o) {
    Text(o.name());
    Text(o.tag());
    const int layer = o.layer();
    const bool active = o.activeSelf();
    Bytes(&layer, sizeof layer);
    Bytes(&active, sizeof active);
    const Transform& t = o.transform();
    Floats(&t.localPosition().x, 3);
    const Quat q = t.localRotation();
    // Copied into an array to fix the component order, whatever the layout of Quat.
    const float r[4] = {q.x, q.y, q.z, q.w};
    Floats(r, 4);
    Floats(&t.localScale().x, 3);
    // Depth first in child order, so swapping two different siblings changes the hash.
    for (Transform* child : t.children()) Object(child->gameObject());
  }
  uint64_t value() const { return value_; }

 private:
  uint64_t value_ = 0xcbf29ce484222325ull;
};

long HeadlessPeakRssKb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;  // kilobytes on Linux
}

}  // namespace

// options_ has to be filled before the call, since AddStandardLines reads it to decide which
// optional lines to add.
HeadlessRunner::HeadlessRunner(RunOptions options) : options_(std::move(options)) {
  AddStandardLines();
}

void HeadlessRunner::AddStandardLines() {
  // One line per fact; later subsystems add theirs through summary().
  summary_.Add("frames", [](World& w) { return fmt::format("{}", w.time().frameCount); });
  summary_.Add("scene", [](World& w) { return fmt::format("{}", w.ActiveSceneIndex()); });
  // Frame count times the fixed step: 600 frames at 1/60 s print 10.00.
  summary_.Add("simulated", [](World& w) {
    return fmt::format("{:.2f}", double(w.time().frameCount) * double(kHeadlessFrameTime));
  });
  summary_.Add("objects", [](World& w) { return fmt::format("{}", w.ObjectCount()); });
  summary_.Add("input events", [this](World&) {
    return input_ ? fmt::format("{}/{}", input_->firedCount(), input_->eventCount()) : std::string("0/0");
  });
  summary_.Add("state hash", [](World& w) {
    HeadlessStateHash hash;
    for (GameObject* root : w.Roots()) hash.Object(*root);
    return fmt::format("{:016x}", hash.value());
  });
  summary_.Add("result", [this](World&) { return session_ ? session_->result() : std::string("playing"); });
  // When the level ended, in simulated seconds; "-" while it plays.
  summary_.Add("ended at", [this](World&) {
    return session_ && session_->endedAt() >= 0 ? fmt::format("{:.2f}", session_->endedAt()) : std::string("-");
  });
  summary_.Add("level", [](World&) { return fmt::format("{}", TavloGames::Data::Level()); });
  summary_.Add("gold", [](World&) { return TavloGames::FormatFixed(TavloGames::Data::Gold(), 0); });
  // Whether the level and gold above are on disk; read after the last write.
  summary_.Add("saved", [this](World&) {
    // store_ is set only after the final flush, so a null pointer means nothing was confirmed as
    // written.
    if (!store_) return std::string("no");
    return store_->saveProblem().empty() ? std::string("yes") : "no (" + store_->saveProblem() + ")";
  });
  // The next draw after the run: shows the seed and how many draws were made.
  summary_.Add("next random", [](World&) { return fmt::format("{:.6f}", Random::Value()); });
  if (!options_.autoplay.empty()) {
    summary_.Add("taps", [this](World&) { return fmt::format("{}", bot_ ? bot_->taps() : 0); });
    summary_.Add("climb", [](World&) { return fmt::format("{:.1f}", AutoPlayer::ClimbHeight()); });
    summary_.Add("hazards", [](World&) { return AutoPlayer::DescribeHazards(); });
  }
  if (options_.reportMemory) summary_.Add("peak-rss-kb", [](World&) { return fmt::format("{}", HeadlessPeakRssKb()); });
}

int HeadlessRunner::Run(std::ostream& out) {
  // Declared before the world and the session, so it is destroyed after them: the world is given
  // pointers to the input and scenes that setup hands out.
  RunSetup setup(options_);
  if (!setup.Open(options_.seed)) return 1;

  World world;
  // Has to exist before LoadSceneNow below, because it registers the component types that scenes
  // are built from.
  GameSession session(world, setup.dataDir());
  session_ = &session;
  world.SetScreenSize(kHeadlessScreenWidth, kHeadlessScreenHeight);
  InputSource& input = setup.Input(setup.script());
  if (InputRecorder* recorder = setup.recorder()) recorder->SetScreen(kHeadlessScreenWidth, kHeadlessScreenHeight);
  world.SetInputSource(&input);
  world.SetSceneSource(&setup.scenes());
  input_ = &setup.script();
  bot_ = setup.bot();
  Log::Info("headless run: scene {}, {} frames, seed {}", options_.scene, options_.frames, options_.seed);
  if (!world.LoadSceneNow(options_.scene)) {
    // The members point at locals of this function, so this early return clears them just as the
    // normal end does.
    world.SetInputSource(nullptr);
    input_ = nullptr;
    session_ = nullptr;
    bot_ = nullptr;
    return 1;
  }
  JsonFileStore& store = setup.store();
  store.EndFrame();
  // The pause menu's Quit ends a headless run where it is.
  for (long i = 0; i < options_.frames && !world.quitRequested(); ++i) {
    world.Frame(kHeadlessFrameTime);
    store.EndFrame();
    // The second after the end lets the reward and the end panel settle.
    if (options_.untilEnd && session.endedAt() >= 0 && world.time().unscaledSinceStart >= session.endedAt() + 1) break;
  }

  // The result is kept until the end: a failed save still prints the summary and writes the
  // recording.
  const bool saved = store.Flush();
  store_ = &store;
  summary_.Print(world, out);
  out.flush();
  const int code = setup.WriteRecording(world.time().unscaledSinceStart) ? 0 : 1;
  world.SetInputSource(nullptr);
  input_ = nullptr;
  session_ = nullptr;
  bot_ = nullptr;
  store_ = nullptr;
  // A failed recording takes precedence: if the save failed too, the exit code is 1, not
  // kExitNotSaved.
  if (code != 0) return code;
  return saved ? 0 : kExitNotSaved;
}

}  // namespace th
