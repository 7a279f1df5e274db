// The player bot of --autoplay, run through the real binary: it keeps to a
// person's limits, repeats itself for a seed, and plays the shipped levels.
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
using test::TestTempDir;

// Puts the binary and the common flags ahead of the case's own. data names a directory under tmp,
// so runs given different names keep separate data.
test::ProcessResult AutoplayRun(const TestTempDir& tmp, const std::string& data, std::vector<std::string> args) {
  args.insert(args.begin(), {TOEHOLD_BINARY, "--headless", "--data-dir", (tmp / data).string()});
  return test::RunProcess(tmp.path(), args, {"XDG_DATA_HOME", "DISPLAY", "WAYLAND_DISPLAY"});
}

struct AutoplaySkillCase {
  const char* skill;
  double reaction;     // no tap comes sooner after the start panel shows
  double tapInterval;  // no two taps come closer
};

// Runs once for each skill, with that skill's limits in seconds.
class AutoplaySkill : public ::testing::TestWithParam<AutoplaySkillCase> {};

TEST_P(AutoplaySkill, WinsLevel1WithinAPersonsLimits) {
  TestTempDir tmp;
  const test::ProcessResult r = AutoplayRun(tmp, "d",
                                            {"--scene", "1", "--seconds", "60", "--seed", "11", "--autoplay", "--skill",
                                             GetParam().skill, "--record", (tmp / "taps.json").string()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(test::SummaryLine(r.out, "result"), "won") << r.out;

  const nlohmann::json events = nlohmann::json::parse(ReadWholeFile(tmp / "taps.json"))["events"];
  // Two taps are the least that let both the reaction time and the interval be checked.
  ASSERT_GE(events.size(), 2u);
  // The printed count and the recorded file must agree on the number of taps.
  EXPECT_EQ(test::SummaryLine(r.out, "taps"), std::to_string(events.size()));
  EXPECT_GE(events[0]["time"].get<double>(), GetParam().reaction);
  // A negative time means no tap has been seen yet, so the first one is not measured against an
  // interval.
  double last = -1;
  for (const nlohmann::json& e : events) {
    ASSERT_TRUE(e.contains("tap")) << "the bot only taps: " << e.dump();
    const double x = e["tap"][0], y = e["tap"][1];
    EXPECT_TRUE(x >= 0 && x <= 1080 && y >= 0 && y <= 1920) << e.dump();
    const double t = e["time"];
    if (last >= 0) {
      // The slack absorbs rounding in the recorded times: for a limit of 1/3, a gap of 0.3333
      // still passes, while 0.333 does not.
      EXPECT_GE(t - last, GetParam().tapInterval - 1e-4) << e.dump();
    }
    last = t;
  }
}

INSTANTIATE_TEST_SUITE_P(Skills, AutoplaySkill,
                         ::testing::Values(AutoplaySkillCase{"novice", 0.55, 0.5},
                                           AutoplaySkillCase{"normal", 0.3, 1.0 / 3},
                                           AutoplaySkillCase{"expert", 0.25, 1.0 / 3}),
                         [](const ::testing::TestParamInfo<AutoplaySkillCase>& info) {
                           // The skill doubles as the test's name suffix, so it must stay a plain
                           // word without spaces or dashes.
                           return std::string(info.param.skill);
                         });

// Recordings are compared as whole files: the same seed must repeat every byte, and another seed
// must change something, or a bot that ignored its seed would pass.
TEST(Autoplay, TheSeedDecidesEveryMiss) {
  TestTempDir tmp;
  int run = 0;
  auto taps = [&](const std::string& seed) {
    // Each run gets its own number for data directory and recording, so the second run with seed 4
    // cannot pick up what the first one left.
    const std::string name = std::to_string(++run);
    const std::string file = (tmp / ("taps-" + name + ".json")).string();
    const test::ProcessResult r = AutoplayRun(
        tmp, "d" + name, {"--scene", "1", "--seconds", "8", "--seed", seed, "--autoplay", "--record", file});
    // EXPECT is needed here, since ASSERT returns without a value and this lambda returns a
    // string.
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return ReadWholeFile(file);
  };
  const std::string first = taps("4");
  EXPECT_EQ(taps("4"), first);
  EXPECT_NE(taps("5"), first);
}

TEST(Autoplay, AnIdlePlayerPressesStartAndNeverClimbs) {
  TestTempDir tmp;
  const test::ProcessResult r = AutoplayRun(tmp, "d", {"--scene", "1", "--seconds", "60", "--autoplay", "idle"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // The single tap is the press on the start panel. After it the level is still being played when
  // the 60 seconds are over, so no end time is printed.
  EXPECT_EQ(test::SummaryLine(r.out, "taps"), "1");
  EXPECT_EQ(test::SummaryLine(r.out, "result"), "playing");
  EXPECT_EQ(test::SummaryLine(r.out, "ended at"), "-");
}

struct AutoplayUsageCase {
  const char* name;
  std::vector<std::string> args;
};
// Test names and failure messages show the case by its name.
void PrintTo(const AutoplayUsageCase& c, std::ostream* os) {
  *os << c.name;
}

// Each case is a full argument list that must end with the usage exit code 2 and not start a run.
class AutoplayUsage : public ::testing::TestWithParam<AutoplayUsageCase> {};

TEST_P(AutoplayUsage, IsRefused) {
  TestTempDir tmp;
  const test::ProcessResult r = AutoplayRun(tmp, "d", GetParam().args);
  EXPECT_EQ(r.exitCode, 2) << r.out << r.err;
}

// The first two cases give a bot option without the bot, the next two give it an unknown value,
// and the last asks for two sources of input at once. That one names a script from the assets
// directory, so the pairing is what it tests.
INSTANTIATE_TEST_SUITE_P(
    BadLines, AutoplayUsage,
    ::testing::Values(AutoplayUsageCase{"SkillWithoutBot", {"--skill", "expert"}},
                      AutoplayUsageCase{"KeepPlayingWithoutBot", {"--keep-playing"}},
                      AutoplayUsageCase{"UnknownSkill", {"--autoplay", "--skill", "godlike"}},
                      AutoplayUsageCase{"UnknownPlan", {"--autoplay", "sometimes"}},
                      AutoplayUsageCase{
                          "BotAndScript",
                          {"--autoplay", "--script", std::string(TOEHOLD_ASSETS_DIR) + "/scripts/level1-win.json"}}),
    [](const ::testing::TestParamInfo<AutoplayUsageCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace th
