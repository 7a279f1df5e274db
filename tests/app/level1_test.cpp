// Level 1 played end to end by the real binary with the shipped tap scripts:
// won through the start button and continued through the loader, or lost.
#include <gtest/gtest.h>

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

const std::string kLevel1Assets = TOEHOLD_ASSETS_DIR;
const std::string kLevel1WinScript = kLevel1Assets + "/scripts/level1-win.json";
// Loses only with the trip button the Level1Loss fixture adds to the level.
const std::string kLevel1LoseScript = std::string(TOEHOLD_TESTS_DIR) + "/app/data/level1-lose-trip.json";
// The end panel's continue buttons (both sit here) in headless screen pixels.
const nlohmann::json kLevel1ContinueTap = {540, 700};

// Runs toehold headless with a fresh data directory in `tmp` and no display
// or XDG_DATA_HOME of the caller's.
test::ProcessResult Level1Run(const TestTempDir& tmp, std::vector<std::string> args) {
  args.insert(args.begin(), {TOEHOLD_BINARY, "--headless", "--data-dir", (tmp / "data").string()});
  return test::RunProcess(tmp.path(), args, {"XDG_DATA_HOME", "DISPLAY", "WAYLAND_DISPLAY"},
                          {"XDG_DATA_HOME=" + (tmp / "xdg").string()});
}

// The level the loader goes to after winning level 1: level 2 when the build
// has one, else level 1 again.
int Level1NextLevel() {
  const nlohmann::json build = nlohmann::json::parse(ReadWholeFile(kLevel1Assets + "/build.json"));
  return build["scenes"].size() > 2 ? 2 : 1;
}

nlohmann::json Level1Prefs(const TestTempDir& tmp) {
  return nlohmann::json::parse(ReadWholeFile(tmp / "data/prefs.json"), nullptr, false);
}

// A copy of `script` with one more tap at `time`.
std::string Level1WithTap(const TestTempDir& tmp, const std::string& script, double time, const nlohmann::json& at,
                          const char* name) {
  nlohmann::json s = nlohmann::json::parse(ReadWholeFile(script));
  s["events"].push_back({{"time", time}, {"tap", at}});
  const std::filesystem::path path = tmp / name;
  WriteWholeFile(path, s.dump());
  return path.string();
}

struct Level1WinCase {
  const char* name;
  const char* scene;
  const char* seed;
};
void PrintTo(const Level1WinCase& c, std::ostream* os) {
  *os << c.name;
}

class Level1Win : public ::testing::TestWithParam<Level1WinCase> {};

TEST_P(Level1Win, ScriptWinsAndSavesTheNextLevelAndTheReward) {
  const Level1WinCase& c = GetParam();
  TestTempDir tmp;
  const test::ProcessResult r =
      Level1Run(tmp, {"--scene", c.scene, "--seed", c.seed, "--script", kLevel1WinScript, "--seconds", "18"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(SummaryLine(r.out, "result"), "won") << r.out;
  EXPECT_EQ(SummaryLine(r.out, "scene"), "1") << r.out;
  EXPECT_EQ(SummaryLine(r.out, "level"), "2") << r.out;
  const std::string taps = SummaryLine(r.out, "input events");
  EXPECT_EQ(taps.substr(0, taps.find('/')), taps.substr(taps.find('/') + 1)) << "every tap fired: " << taps;
  // A fresh install holds 1 gold; winning shown level 1 pays 50 or 51.
  const std::string gold = SummaryLine(r.out, "gold");
  EXPECT_TRUE(gold == "51" || gold == "52") << r.out;

  const nlohmann::json prefs = Level1Prefs(tmp);
  ASSERT_TRUE(prefs.is_object()) << ReadWholeFile(tmp / "data/prefs.json");
  EXPECT_EQ(prefs["ints"]["Level"], 2);
  EXPECT_EQ(prefs["ints"]["LevelShow"], 2);
  EXPECT_EQ(prefs["floats"]["Gold"], std::stod(gold));
  // Started at the loader, the run has the SDKs it reports to.
  if (std::string(c.scene) == "0") {
    EXPECT_EQ(r.err.find("[error]"), std::string::npos) << r.err;
  }
}

INSTANTIATE_TEST_SUITE_P(Runs, Level1Win,
                         ::testing::Values(Level1WinCase{"FromTheLoader", "0", "1"},
                                           Level1WinCase{"FromTheLoaderOtherSeed", "0", "7"},
                                           Level1WinCase{"LevelSceneDirectly", "1", "1"}),
                         [](const ::testing::TestParamInfo<Level1WinCase>& info) {
                           return std::string(info.param.name);
                         });

// The assets named relative to the working directory, as a player would type
// them: every asset (the climber's animator too) must load from the one root.
TEST(Level1Run, RelativeAssetsDirectoryWinsLikeAnAbsoluteOne) {
  TestTempDir tmp;
  const std::filesystem::path parent = std::filesystem::path(kLevel1Assets).parent_path();
  const std::string relative = std::filesystem::path(kLevel1Assets).filename().string();
  const test::ProcessResult r =
      test::RunProcess(tmp.path(),
                       {"/usr/bin/env", "-C", parent.string(), TOEHOLD_BINARY, "--headless", "--data-dir",
                        (tmp / "data").string(), "--assets", relative, "--script", kLevel1WinScript, "--seconds", "18"},
                       {"XDG_DATA_HOME", "DISPLAY", "WAYLAND_DISPLAY"}, {"XDG_DATA_HOME=" + (tmp / "xdg").string()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err.find("[error]"), std::string::npos) << r.err;
  EXPECT_EQ(SummaryLine(r.out, "result"), "won") << r.out;
}

TEST(Level1Run, ContinueAfterTheWinGoesThroughTheLoader) {
  TestTempDir tmp;
  const std::string script = Level1WithTap(tmp, kLevel1WinScript, 18.0, kLevel1ContinueTap, "continue.json");
  const test::ProcessResult r = Level1Run(tmp, {"--script", script, "--seconds", "19"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err.find("[error]"), std::string::npos) << r.err;
  // A new level scene, not started yet; a one-level build replays level 1.
  const int next = Level1NextLevel();
  EXPECT_EQ(SummaryLine(r.out, "scene"), std::to_string(next)) << r.out;
  EXPECT_EQ(SummaryLine(r.out, "result"), "playing") << r.out;
  EXPECT_EQ(SummaryLine(r.out, "level"), std::to_string(next)) << r.out;

  const nlohmann::json prefs = Level1Prefs(tmp);
  ASSERT_TRUE(prefs.is_object());
  EXPECT_EQ(prefs["ints"]["Level"], next);
  EXPECT_EQ(prefs["ints"]["LevelShow"], 2);
  const double gold = prefs["floats"]["Gold"];
  EXPECT_TRUE(gold == 51 || gold == 52) << gold;
  EXPECT_EQ(SummaryLine(r.out, "gold"), std::to_string(int(gold)));

  const std::string analytics = ReadWholeFile(tmp / "data/analytics.jsonl");
  EXPECT_NE(analytics.find(R"("status":"start","progression":"1")"), std::string::npos) << analytics;
  EXPECT_NE(analytics.find(R"("status":"complete","progression":"2")"), std::string::npos) << analytics;
}

// Level 1 has no hazard, so the loss comes from a test-only trip: a button in
// the corner that the lose script taps, bound to the climber's Die. The rest
// (the fall, the ragdoll, the loss one second later, the end panel) is the
// game's own.
class Level1Loss : public ::testing::Test {
 protected:
  Level1Loss() {
    std::filesystem::copy(kLevel1Assets, tmp / "assets", std::filesystem::copy_options::recursive);
    const std::filesystem::path level = tmp / "assets/scenes/level1.json";
    nlohmann::json scene = nlohmann::json::parse(ReadWholeFile(level));
    scene["objects"].push_back({{"id", "tripCanvas"},
                                {"name", "Trip Canvas"},
                                {"components", {{{"type", "Canvas"}, {"fields", {{"sortOrder", 10}}}}}}});
    scene["objects"].push_back(nlohmann::json::parse(R"({"id": "trip", "name": "Trip", "parent": "tripCanvas",
      "components": [
        {"type": "RectTransform", "fields": {"anchorMin": [1, 0], "anchorMax": [1, 0],
                                             "anchoredPosition": [-100, 100], "sizeDelta": [160, 160]}},
        {"type": "Image", "fields": {"color": [1, 0, 0, 0.5]}},
        {"type": "Button", "fields": {"onClick": [{"target": "climber/climber", "component": "Climber", "op": "Die"}]}}
      ]})"));
    WriteWholeFile(level, scene.dump());
  }
  test::ProcessResult Run(const std::string& script, const char* seconds) {
    return Level1Run(tmp, {"--assets", (tmp / "assets").string(), "--script", script, "--seconds", seconds});
  }
  TestTempDir tmp;
};

TEST_F(Level1Loss, TrippedMidClimbTheLevelIsLost) {
  const test::ProcessResult r = Run(kLevel1LoseScript, "9");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err.find("[error]"), std::string::npos) << r.err;
  EXPECT_EQ(SummaryLine(r.out, "result"), "lost") << r.out;
  EXPECT_EQ(SummaryLine(r.out, "level"), "1") << r.out;
  EXPECT_EQ(SummaryLine(r.out, "gold"), "1") << r.out;
  const nlohmann::json prefs = Level1Prefs(tmp);
  ASSERT_TRUE(prefs.is_object());
  // The loss pays nothing but still saves the gold; the levels stay.
  EXPECT_EQ(prefs["floats"]["Gold"], 1);
  EXPECT_EQ(prefs["ints"].value("Level", 1), 1);
  EXPECT_EQ(prefs["ints"].value("LevelShow", 1), 1);
  EXPECT_NE(ReadWholeFile(tmp / "data/analytics.jsonl").find(R"("status":"fail","progression":"1")"),
            std::string::npos);
}

TEST_F(Level1Loss, TryAgainReplaysTheLevel) {
  const std::string script = Level1WithTap(tmp, kLevel1LoseScript, 9.5, kLevel1ContinueTap, "retry.json");
  const test::ProcessResult r = Run(script, "10");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(SummaryLine(r.out, "scene"), "1") << r.out;
  EXPECT_EQ(SummaryLine(r.out, "result"), "playing") << r.out;
  EXPECT_EQ(SummaryLine(r.out, "level"), "1") << r.out;
}

TEST_F(Level1Loss, TheTripAloneDecidesTheLoss) {
  // Without the trip tap the same taps leave the climber hanging on the wall.
  nlohmann::json s = nlohmann::json::parse(ReadWholeFile(kLevel1LoseScript));
  s["events"].erase(s["events"].end() - 1);
  WriteWholeFile(tmp / "no-trip.json", s.dump());
  const test::ProcessResult r = Run((tmp / "no-trip.json").string(), "9");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(SummaryLine(r.out, "result"), "playing") << r.out;
}

}  // namespace
}  // namespace th
