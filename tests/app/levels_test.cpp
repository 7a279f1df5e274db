// Levels 2 to 5 played end to end by the real binary with the shipped tap
// scripts: each is won, and each hazard loses the level it guards.
#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <vector>

#include "engine/TestTempDir.h"
#include "support/ProcessRun.h"

namespace th {
namespace {

struct LevelsScriptCase {
  const char* script;  // under assets/scripts
  int scene;
  const char* result;
};
void PrintTo(const LevelsScriptCase& c, std::ostream* os) { *os << c.script; }

class LevelsScript : public ::testing::TestWithParam<LevelsScriptCase> {};

TEST_P(LevelsScript, EndsAsScripted) {
  const LevelsScriptCase& c = GetParam();
  test::TestTempDir tmp;
  const std::vector<std::string> args = {TOEHOLD_BINARY,
                                         "--headless",
                                         "--data-dir",
                                         (tmp / "data").string(),
                                         "--scene",
                                         std::to_string(c.scene),
                                         "--script",
                                         std::string(TOEHOLD_ASSETS_DIR) + "/scripts/" + c.script,
                                         "--seconds",
                                         "25"};
  const test::ProcessResult r = test::RunProcess(tmp.path(), args, {"XDG_DATA_HOME", "DISPLAY", "WAYLAND_DISPLAY"},
                                                 {"XDG_DATA_HOME=" + (tmp / "xdg").string()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(test::SummaryLine(r.out, "scene"), std::to_string(c.scene)) << r.out;
  EXPECT_EQ(test::SummaryLine(r.out, "result"), c.result) << r.out;
  const std::string taps = test::SummaryLine(r.out, "input events");
  EXPECT_EQ(taps.substr(0, taps.find('/')), taps.substr(taps.find('/') + 1)) << "every tap fired: " << taps;
  // Nothing in the level's data is broken.
  EXPECT_EQ(r.err.find("not loaded"), std::string::npos) << r.err;
}

// Each lose script climbs the same wall as a win script of another level and
// survives there, so the loss comes from its own level's hazard.
const LevelsScriptCase kLevelsScriptCases[] = {
    {"level2-win.json", 2, "won"},
    {"level2-lose-spider.json", 2, "lost"},
    {"level2-lose-spider.json", 4, "playing"},
    {"level3-win.json", 3, "won"},
    {"level3-lose-enemy.json", 3, "lost"},
    {"level3-lose-enemy.json", 5, "won"},
    {"level4-win.json", 4, "won"},
    {"level4-lose-projectile.json", 4, "lost"},
    {"level4-lose-projectile.json", 2, "playing"},
    {"level5-win.json", 5, "won"},
    {"level5-lose-conveyor.json", 5, "lost"},
    {"level5-lose-conveyor.json", 2, "playing"},
};

INSTANTIATE_TEST_SUITE_P(Shipped, LevelsScript, ::testing::ValuesIn(kLevelsScriptCases),
                         [](const auto& info) {
                           std::string name = std::string(info.param.script) + "_scene" +
                                              std::to_string(info.param.scene);
                           for (char& ch : name)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name;
                         });

}  // namespace
}  // namespace th
