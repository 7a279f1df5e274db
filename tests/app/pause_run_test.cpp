// The pause menu and the settings in the real binary, headless, through input
// scripts: a paused run is the unpaused one offset by the pause, Quit ends
// the run, and settings are there again on the next start.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "support/ProcessRun.h"
#include "support/TestTempDir.h"

namespace th {
namespace {

using test::ReadWholeFile;
using test::SummaryLine;
using test::TestTempDir;
using test::WriteWholeFile;

const std::string kPauseAssets = TOEHOLD_ASSETS_DIR;
constexpr int kPauseFps = 60;
// Headless screen pixels of the shipped UI's buttons.
const nlohmann::json kResumeTap = {540, 1200};
const nlohmann::json kQuitTap = {540, 660};
const nlohmann::json kStartSettingsTap = {540, 220};
const nlohmann::json kSoundRowTap = {540, 1260};
const nlohmann::json kFrameRateRowTap = {540, 750};

test::ProcessResult PauseRun(const TestTempDir& tmp, const std::string& data, std::vector<std::string> args) {
  args.insert(args.begin(), {TOEHOLD_BINARY, "--headless", "--data-dir", (tmp / data).string()});
  return test::RunProcess(tmp.path(), args, {"XDG_DATA_HOME", "DISPLAY", "WAYLAND_DISPLAY"},
                          {"XDG_DATA_HOME=" + (tmp / "xdg").string()});
}

// Half a frame before frame k's clock, so float rounding cannot move an event
// to the next frame, with or without a pause before it.
double MidFrame(int frame) {
  return (frame - 0.5) / kPauseFps;
}

nlohmann::json Tap(int frame, const nlohmann::json& at) {
  return {{"time", MidFrame(frame)}, {"tap", at}};
}
nlohmann::json Escape(int frame) {
  return {{"time", MidFrame(frame)}, {"key", "Escape"}};
}

std::string WriteScript(const TestTempDir& tmp, const char* name, const nlohmann::json& events) {
  const std::filesystem::path path = tmp / name;
  WriteWholeFile(path, nlohmann::json{{"events", events}}.dump());
  return path.string();
}

// The shipped level 1 win script's taps, by frame.
std::vector<std::pair<int, nlohmann::json>> Level1Taps() {
  const nlohmann::json s = nlohmann::json::parse(ReadWholeFile(kPauseAssets + "/scripts/level1-win.json"));
  std::vector<std::pair<int, nlohmann::json>> taps;
  for (const nlohmann::json& e : s["events"])
    taps.emplace_back(static_cast<int>(std::lround(e["time"].get<double>() * kPauseFps)), e["tap"]);
  return taps;
}

struct PauseCase {
  const char* name;
  int pauseFrame;   // Escape opens the menu here
  int pauseFrames;  // frames it stays open
  bool resumeWithButton;
  std::vector<nlohmann::json> tapsBehind;  // while open, off every button
};
void PrintTo(const PauseCase& c, std::ostream* os) {
  *os << c.name;
}

class PausedRun : public ::testing::TestWithParam<PauseCase> {};

TEST_P(PausedRun, EndsInTheStateOfTheUnpausedRunOffsetByThePause) {
  const PauseCase& c = GetParam();
  TestTempDir tmp;
  nlohmann::json plain = nlohmann::json::array(), paused = nlohmann::json::array();
  for (const auto& [frame, at] : Level1Taps()) {
    plain.push_back(Tap(frame, at));
    paused.push_back(Tap(frame < c.pauseFrame ? frame : frame + c.pauseFrames, at));
  }
  paused.push_back(Escape(c.pauseFrame));
  const int resumeFrame = c.pauseFrame + c.pauseFrames;
  paused.push_back(c.resumeWithButton ? Tap(resumeFrame, kResumeTap) : Escape(resumeFrame));
  for (size_t i = 0; i < c.tapsBehind.size(); ++i)
    paused.push_back(Tap(c.pauseFrame + 10 + 10 * int(i), c.tapsBehind[i]));

  for (const int frames : {c.pauseFrame + 90, 1200}) {
    SCOPED_TRACE(frames);
    const test::ProcessResult a =
        PauseRun(tmp, "plain" + std::to_string(frames),
                 {"--script", WriteScript(tmp, "plain.json", plain), "--frames", std::to_string(frames)});
    const test::ProcessResult b = PauseRun(
        tmp, "paused" + std::to_string(frames),
        {"--script", WriteScript(tmp, "paused.json", paused), "--frames", std::to_string(frames + c.pauseFrames)});
    ASSERT_EQ(a.exitCode, 0) << a.err;
    ASSERT_EQ(b.exitCode, 0) << b.err;
    for (const char* line : {"state hash", "next random", "result", "gold", "level"})
      EXPECT_EQ(SummaryLine(b.out, line), SummaryLine(a.out, line)) << line << "\n" << a.out << "\n" << b.out;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Level1, PausedRun,
    ::testing::Values(PauseCase{"HandholdInFlight", 126, 120, false, {}},
                      PauseCase{"ClimberMidJump", 300, 45, false, {}}, PauseCase{"ResumedByButton", 450, 200, true, {}},
                      PauseCase{"TapsBehindTheMenu", 160, 100, false, {{440, 1400}, {900, 300}, {150, 1000}}}),
    [](const ::testing::TestParamInfo<PauseCase>& info) { return std::string(info.param.name); });

TEST(PauseRunTest, QuitSavesAndEndsAHeadlessRunThere) {
  TestTempDir tmp;
  const std::string script =
      WriteScript(tmp, "quit.json", {Tap(60, {540, 520}), Escape(120), Tap(130, kQuitTap), Tap(200, {540, 520})});
  const test::ProcessResult r = PauseRun(tmp, "data", {"--script", script, "--frames", "600"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(SummaryLine(r.out, "frames"), "130") << r.out;
  EXPECT_EQ(SummaryLine(r.out, "input events"), "3/4") << r.out;
  EXPECT_TRUE(std::filesystem::exists(tmp / "data/prefs.json"));
}

TEST(PauseRunTest, SettingsAreSavedAtOnceAndReadAgainOnTheNextStart) {
  TestTempDir tmp;
  // Settings from the start panel: sound off, frame rate on.
  const std::string script =
      WriteScript(tmp, "settings.json", {Tap(60, kStartSettingsTap), Tap(70, kSoundRowTap), Tap(80, kFrameRateRowTap)});
  const test::ProcessResult first = PauseRun(tmp, "data", {"--script", script, "--frames", "120"});
  ASSERT_EQ(first.exitCode, 0) << first.err;
  nlohmann::json prefs = nlohmann::json::parse(ReadWholeFile(tmp / "data/prefs.json"));
  EXPECT_EQ(prefs["ints"]["Sound"], 0);
  EXPECT_EQ(prefs["ints"]["ShowFrameRate"], 1);

  // Next start: the frame-rate label is up from the first frame, which a
  // fresh install does not show.
  const test::ProcessResult again = PauseRun(tmp, "data", {"--frames", "120"});
  const test::ProcessResult fresh = PauseRun(tmp, "fresh", {"--frames", "120"});
  ASSERT_EQ(again.exitCode, 0) << again.err;
  EXPECT_NE(SummaryLine(again.out, "state hash"), SummaryLine(fresh.out, "state hash"));
  // The same presses flip both back: the panel started from the saved values.
  const test::ProcessResult flipped = PauseRun(tmp, "data", {"--script", script, "--frames", "120"});
  ASSERT_EQ(flipped.exitCode, 0) << flipped.err;
  prefs = nlohmann::json::parse(ReadWholeFile(tmp / "data/prefs.json"));
  EXPECT_EQ(prefs["ints"]["Sound"], 1);
  EXPECT_EQ(prefs["ints"]["ShowFrameRate"], 0);
}

}  // namespace
}  // namespace th
