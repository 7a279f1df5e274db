// Levels 2 and up played end to end by the real binary with the shipped tap
// scripts: each is won, and each hazard loses the level it guards.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "support/ProcessRun.h"
#include "support/TestTempDir.h"

namespace th {
namespace {

// Drives the built program as a separate process and judges it by its exit code and the summary
// lines it prints. The win tests make one run per script on the shipped assets. The lose tests
// make two runs, one on the shipped assets and one on a copy whose level lacks the named hazard
// objects, and compare the results. Each run gets its own temporary directory, so no saved
// progress passes from one to another. The case tables near the end supply script, scene index and
// hazard ids.
const std::filesystem::path kLevelsAssets = TOEHOLD_ASSETS_DIR;

// Keeps the whole process result beside the extracted one, so that a failed check can print the
// run's output.
struct LevelsRun {
  test::ProcessResult process;
  std::string result;
};

// Runs toehold headless on `assets` with a fresh data directory in `tmp`.
LevelsRun LevelsPlay(const test::TestTempDir& tmp, const std::filesystem::path& assets, int scene,
                     const std::string& script) {
  // The script path is built from the shipped directory even when `assets` is a cut-down copy, so
  // both runs of a lose case replay the same file.
  const std::vector<std::string> args = {TOEHOLD_BINARY, "--headless",
                                         "--assets",     assets.string(),
                                         "--data-dir",   (tmp / "data").string(),
                                         "--scene",      std::to_string(scene),
                                         "--script",     (kLevelsAssets / "scripts" / script).string(),
                                         "--seconds",    "60"};
  LevelsRun run;
  run.process = test::RunProcess(tmp.path(), args, {"XDG_DATA_HOME", "DISPLAY", "WAYLAND_DISPLAY"},
                                 {"XDG_DATA_HOME=" + (tmp / "xdg").string()});
  run.result = test::SummaryLine(run.process.out, "result");
  return run;
}

// The summary has the form fired/total, and the texts on either side of the slash must match:
// "14/14" passes, "13/14" fails.
void LevelsExpectEveryTapFired(const test::ProcessResult& r) {
  const std::string taps = test::SummaryLine(r.out, "input events");
  EXPECT_EQ(taps.substr(0, taps.find('/')), taps.substr(taps.find('/') + 1)) << "every tap fired: " << taps;
}

// An assets directory in `tmp` sharing the shipped files, whose build holds
// only the loader and level `scene` without the objects of `drop` (ids of
// the scene's own entries; prefab instances go with all their objects).
std::filesystem::path LevelsWithout(const test::TestTempDir& tmp, int scene, const std::set<std::string>& drop) {
  const std::filesystem::path root = tmp / "assets";
  std::filesystem::create_directories(root / "scenes");
  for (const auto& entry : std::filesystem::directory_iterator(kLevelsAssets)) {
    const std::string name = entry.path().filename().string();
    // These two are written anew below. Linking `scenes` would send the edited level through the
    // link into the shipped assets.
    if (name == "build.json" || name == "scenes") continue;
    std::filesystem::create_symlink(entry.path(), root / name);
  }
  const nlohmann::json build = nlohmann::json::parse(test::ReadWholeFile(kLevelsAssets / "build.json"));
  const std::string loader = build["scenes"][0];
  const std::string level = build["scenes"][scene];
  std::filesystem::copy_file(kLevelsAssets / loader, root / loader);
  nlohmann::json objects = nlohmann::json::parse(test::ReadWholeFile(kLevelsAssets / level))["objects"];
  nlohmann::json kept = nlohmann::json::array();
  std::set<std::string> dropped;
  for (const auto& o : objects) {
    const std::string id = o["id"];
    if (drop.count(id)) {
      dropped.insert(id);
      continue;
    }
    kept.push_back(o);
  }
  // Comparing the sets catches an id in the case table that the scene no longer has; otherwise the
  // second run would still hold the hazard, or part of it.
  EXPECT_EQ(dropped, drop) << "hazard objects missing from " << level;
  test::WriteWholeFile(root / level, nlohmann::json{{"objects", kept}}.dump());
  // The level moves to index 1 whatever its shipped index was, so the caller must play scene 1 of
  // this build.
  test::WriteWholeFile(root / "build.json", nlohmann::json{{"scenes", {loader, level}}}.dump());
  return root;
}

struct LevelsWinCase {
  const char* script;
  int scene;
};
// GoogleTest finds this by argument-dependent lookup and shows the script name in failure messages
// instead of the struct's raw bytes.
void PrintTo(const LevelsWinCase& c, std::ostream* os) {
  *os << c.script;
}

class LevelsWin : public ::testing::TestWithParam<LevelsWinCase> {};

TEST_P(LevelsWin, ScriptWinsTheLevel) {
  const LevelsWinCase& c = GetParam();
  test::TestTempDir tmp;
  const LevelsRun run = LevelsPlay(tmp, kLevelsAssets, c.scene, c.script);
  ASSERT_EQ(run.process.exitCode, 0) << run.process.err;
  EXPECT_EQ(test::SummaryLine(run.process.out, "scene"), std::to_string(c.scene)) << run.process.out;
  EXPECT_EQ(run.result, "won") << run.process.out;
  // The saved level counts wins from 1 and ignores which scene was played, so winning scene 9 on
  // new data also gives 2.
  EXPECT_EQ(test::SummaryLine(run.process.out, "level"), "2") << "a fresh install won its first level";
  LevelsExpectEveryTapFired(run.process);
}

// The number is an index into the build's scene list. Index 0 is the loader, so level n sits at
// index n.
const LevelsWinCase kLevelsWinCases[] = {
    {"level2-win.json", 2},   {"level3-win.json", 3},   {"level4-win.json", 4},   {"level5-win.json", 5},
    {"level6-win.json", 6},   {"level7-win.json", 7},   {"level8-win.json", 8},   {"level9-win.json", 9},
    {"level10-win.json", 10}, {"level11-win.json", 11}, {"level12-win.json", 12}, {"level13-win.json", 13},
    {"level14-win.json", 14}, {"level15-win.json", 15},
};

struct LevelsLoseCase {
  const char* script;
  int scene;
  std::set<std::string> hazard;  // the objects that make the script lose
};
void PrintTo(const LevelsLoseCase& c, std::ostream* os) {
  *os << c.script;
}

class LevelsLose : public ::testing::TestWithParam<LevelsLoseCase> {};

// The script loses the level, and the same taps on the level without that
// hazard do not: the loss is the hazard's doing.
TEST_P(LevelsLose, ScriptLosesToItsHazard) {
  const LevelsLoseCase& c = GetParam();
  test::TestTempDir tmp;
  const LevelsRun shipped = LevelsPlay(tmp, kLevelsAssets, c.scene, c.script);
  ASSERT_EQ(shipped.process.exitCode, 0) << shipped.process.err;
  EXPECT_EQ(shipped.result, "lost") << shipped.process.out;
  EXPECT_EQ(test::SummaryLine(shipped.process.out, "level"), "1") << shipped.process.out;
  LevelsExpectEveryTapFired(shipped.process);

  // A second directory is needed because the first already holds the data saved by the losing run.
  test::TestTempDir tmp2;
  const std::filesystem::path without = LevelsWithout(tmp2, c.scene, c.hazard);
  const LevelsRun bare = LevelsPlay(tmp2, without, 1, c.script);
  ASSERT_EQ(bare.process.exitCode, 0) << bare.process.err;
  // A level that failed to load would not be lost either, and would pass the last check without
  // proving anything.
  EXPECT_EQ(bare.process.err.find("not loaded"), std::string::npos) << bare.process.err;
  // Only a loss is ruled out: the taps were recorded for a level with the hazard and need not win
  // without it.
  EXPECT_NE(bare.result, "lost") << "lost without the hazard too:\n" << bare.process.out;
}

// All ids of a case are removed together, along with the zones and hints that go with them. Where
// a case lists several hazards, as for level 15, it shows that the group causes the loss, not
// which member does.
const LevelsLoseCase kLevelsLoseCases[] = {
    {"level3-lose-spider.json", 3, {"spiders", "spider", "spiderZone", "spiderHint"}},
    {"level4-lose-spiders.json", 4, {"spiders", "spiderZone"}},
    {"level6-lose-snake.json", 6, {"snakes", "snake", "snakesZone", "spiders", "spider", "spidersZone"}},
    {"level7-lose-enemy.json", 7, {"enemy", "enemyHint"}},
    {"level8-lose-spider.json", 8, {"spiders", "spider", "spidersZone"}},
    {"level10-lose-snake.json", 10, {"snakes", "snake", "snakesZone"}},
    {"level11-lose-enemy.json", 11, {"enemy", "runners", "runner", "runnersZone"}},
    {"level12-lose-spiders.json", 12, {"spiders1", "spiders1Zone", "spiders2", "spiders2Zone"}},
    {"level14-lose-enemy.json", 14, {"enemy"}},
    {"level15-lose-hazards.json",
     15,
     {"spiders", "spidersZone", "enemy", "snakes", "snake", "snakesZone", "runners", "runner", "runnersZone",
      "enemy2"}},
};

// GoogleTest allows only letters, digits and underscores in parameter names, so
// "level3-lose-spider.json" becomes "level3_lose_spider". Names within a suite must also be
// unique, so a script may appear only once in its table.
std::string LevelsCaseName(const char* script) {
  std::string name = script;
  name = name.substr(0, name.rfind('.'));
  for (char& ch : name)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Shipped, LevelsWin, ::testing::ValuesIn(kLevelsWinCases),
                         [](const auto& info) { return LevelsCaseName(info.param.script); });
INSTANTIATE_TEST_SUITE_P(Shipped, LevelsLose, ::testing::ValuesIn(kLevelsLoseCases),
                         [](const auto& info) { return LevelsCaseName(info.param.script); });

}  // namespace
}  // namespace th
