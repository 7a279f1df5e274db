// --record writes what a run pressed as an input script; --script plays it
// back to the same state, headless and from the desktop.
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

// Passed to RunProcess beside the arguments as the names to unset. Without XDG_DATA_HOME the
// developer's own data directory cannot leak in, and without the two display names a headless run
// has no screen to lean on.
const std::vector<std::string> kRecordUnset = {"XDG_DATA_HOME", "DISPLAY", "WAYLAND_DISPLAY"};

// A headless run of the shipped assets with its own fresh data directory.
test::ProcessResult RecordHeadless(const TestTempDir& tmp, const std::string& data, std::vector<std::string> args) {
  // The binary path has to be the first element, because args is the whole command line. The
  // vector is taken by value, so inserting here leaves the caller's list as it was. The folder
  // named by data keeps the progress of two runs in one test apart.
  args.insert(args.begin(), {TOEHOLD_BINARY, "--headless", "--data-dir", (tmp / data).string()});
  return test::RunProcess(tmp.path(), args, kRecordUnset);
}

// One recorded run: the name doubles as the test suffix, and the arguments leave out --record,
// which the test adds itself.
struct RecordCase {
  const char* name;
  std::vector<std::string> run;  // what is recorded: a script or the bot
};
// Test names and failure messages show the case by its name.
void PrintTo(const RecordCase& c, std::ostream* os) {
  *os << c.name;
}

class RecordReplay : public ::testing::TestWithParam<RecordCase> {};

// Runs the case twice, first with its real input source and --record, then with that source
// removed and the recorded file as --script. Both runs print a summary, and equal lines there
// stand for equal play.
TEST_P(RecordReplay, ReplayEndsInTheSameState) {
  TestTempDir tmp;
  const std::string recorded = (tmp / "recorded.json").string();
  // GetParam() returns a const reference, so the arguments are copied before --record is appended.
  std::vector<std::string> first = GetParam().run;
  first.insert(first.end(), {"--record", recorded});
  const test::ProcessResult original = RecordHeadless(tmp, "a", first);
  ASSERT_EQ(original.exitCode, 0) << original.err;

  // The same run without the recorded source: only the script it wrote.
  std::vector<std::string> again;
  // Strips what produced the input and keeps what shapes the world. BotOnLevel2, for instance,
  // becomes "--scene 2 --seconds 30 --seed 7" plus the recorded script; the seed has to stay or
  // the random sequence would differ.
  for (size_t i = 0; i < GetParam().run.size(); ++i) {
    const std::string& a = GetParam().run[i];
    // These two options carry a value, so the extra ++i steps over it as well. Left in, the value
    // would reach the second run as a stray argument.
    if (a == "--script" || a == "--skill") {
      ++i;
      continue;
    }
    if (a == "--autoplay" || a == "--keep-playing") continue;
    again.push_back(a);
  }
  again.insert(again.end(), {"--script", recorded});
  // Folder "b" starts empty, so progress saved by the first run under "a" cannot change where the
  // replay begins.
  const test::ProcessResult replay = RecordHeadless(tmp, "b", again);
  ASSERT_EQ(replay.exitCode, 0) << replay.err;

  // The values are compared as printed text. "next random" also catches a replay that drew a
  // different number of random values yet ended in a similar picture.
  for (const char* line : {"state hash", "result", "gold", "next random", "frames"})
    EXPECT_EQ(test::SummaryLine(replay.out, line), test::SummaryLine(original.out, line)) << line;
  // The line has the form fired/total. "12/12" passes and "10/12" fails the last check; "0/0"
  // would pass that one, which is why a leading "0/" is ruled out first.
  const std::string events = test::SummaryLine(replay.out, "input events");
  ASSERT_NE(events, "<none>");
  EXPECT_NE(events.substr(0, 2), "0/") << "nothing was recorded";
  EXPECT_EQ(events.substr(0, events.find('/')), events.substr(events.find('/') + 1)) << "not every event fired";
}

const std::string kRecordAssets = TOEHOLD_ASSETS_DIR;

// Two cases replay scripts and two record the bot. The lambda turns the case name into the test
// name, so names must be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Runs, RecordReplay,
    ::testing::Values(RecordCase{"Level1WinScript",
                                 {"--scene", "1", "--seconds", "20", "--script",
                                  kRecordAssets + "/scripts/level1-win.json"}},
                      // Axes held for a while and let go, as the stick script does.
                      RecordCase{"WallClimbAxes",
                                 {"--build", "demos/wallclimb.json", "--seconds", "13", "--script",
                                  kRecordAssets + "/demos/wallclimb/climb.json"}},
                      RecordCase{"BotOnLevel2", {"--scene", "2", "--seconds", "30", "--seed", "7", "--autoplay"}},
                      RecordCase{"BotPlaysOnAfterTheEnd",
                                 {"--scene", "1", "--seconds", "40", "--seed", "3", "--autoplay", "--keep-playing"}}),
    [](const ::testing::TestParamInfo<RecordCase>& info) { return std::string(info.param.name); });

// Feeds a hand-written script with a hold, two keys and a tap through the recorder and compares
// what comes out. At 60 frames a second, 180 frames are 3 s, enough to pass the last event at 2.0.
TEST(Record, HoldsAndKeysKeepTheirDurations) {
  TestTempDir tmp;
  test::WriteWholeFile(tmp / "in.json", R"({"events": [
    {"time": 0.5, "hold": [540, 900], "duration": 0.3},
    {"time": 1.0, "key": "G"},
    {"time": 1.2, "key": "Space", "duration": 0.5},
    {"time": 2.0, "tap": [100, 200]}]})");
  const test::ProcessResult r = RecordHeadless(
      tmp, "a", {"--frames", "180", "--script", (tmp / "in.json").string(), "--record", (tmp / "out.json").string()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const nlohmann::json events = nlohmann::json::parse(ReadWholeFile(tmp / "out.json"))["events"];
  // The asserted count protects the indexing below, which relies on the events keeping their order
  // in time.
  ASSERT_EQ(events.size(), 4u) << events.dump();
  EXPECT_NEAR(events[0]["time"].get<double>(), 0.5, 1e-3);
  EXPECT_EQ(events[0]["hold"], nlohmann::json({540.0, 900.0}));
  // A release is noticed on a frame, so the length may be off by one frame of 1/60 s, plus a
  // millisecond for rounding.
  EXPECT_NEAR(events[0]["duration"].get<double>(), 0.3, 1.0 / 60 + 1e-3);
  EXPECT_EQ(events[1]["key"], "G");
  EXPECT_FALSE(events[1].contains("duration")) << "a key of one frame is a press, not a hold";
  EXPECT_EQ(events[2]["key"], "Space");
  EXPECT_NEAR(events[2]["duration"].get<double>(), 0.5, 1.0 / 60 + 1e-3);
  EXPECT_EQ(events[3]["tap"], nlohmann::json({100.0, 200.0}));
}

// The parent folder of the target is missing on purpose. The run has to exit with 1, name the
// option and path on stderr, and not create the folder to make the write succeed.
TEST(Record, AFileThatCannotBeWrittenFailsTheRunAndLeavesNothing) {
  TestTempDir tmp;
  const std::filesystem::path target = tmp / "missing-dir" / "out.json";
  const test::ProcessResult r = RecordHeadless(tmp, "a", {"--frames", "5", "--record", target.string()});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("--record '" + target.string() + "'"), std::string::npos) << r.err;
  EXPECT_FALSE(std::filesystem::exists(target.parent_path()));
}

// The desktop scales its window to the script's screen and back: what it
// recorded replays headless like the script it played.
TEST(Record, DesktopRecordingReplaysHeadless) {
  const std::string xvfb = test::FindInPath("xvfb-run");
  if (xvfb.empty()) GTEST_SKIP() << "xvfb-run is not installed (scripts/setup installs it)";
  TestTempDir tmp;
  const std::string script = kRecordAssets + "/scripts/level1-win.json";
  const std::string recorded = (tmp / "desktop.json").string();
  // xvfb-run starts a virtual X server and sets DISPLAY for the program, so the display names are
  // not unset here. With -a it looks for a free server number, starting from the one given by -n.
  const test::ProcessResult desktop =
      test::RunProcess(tmp.path(),
                       {xvfb, "-a", "-n", test::XvfbFirstServer(), "-s", "-screen 0 1080x1920x24", TOEHOLD_BINARY,
                        "--scene", "1", "--screenshot", (tmp / "shot.png").string(), "--frames", "1200", "--script",
                        script, "--record", recorded, "--data-dir", (tmp / "d").string()},
                       {"XDG_DATA_HOME"});
  ASSERT_EQ(desktop.exitCode, 0) << desktop.err;

  // All three runs use 1200 frames, so the hashes are taken at the same point of the level. The
  // baseline is a headless run of the source script, not the desktop run itself.
  const test::ProcessResult fromScript =
      RecordHeadless(tmp, "a", {"--scene", "1", "--frames", "1200", "--script", script});
  const test::ProcessResult fromRecord =
      RecordHeadless(tmp, "b", {"--scene", "1", "--frames", "1200", "--script", recorded});
  ASSERT_EQ(fromScript.exitCode, 0) << fromScript.err;
  ASSERT_EQ(fromRecord.exitCode, 0) << fromRecord.err;
  // A missing summary line would compare equal on both sides; requiring "won" shows that the
  // replay really played the level through.
  EXPECT_EQ(test::SummaryLine(fromRecord.out, "result"), "won");
  EXPECT_EQ(test::SummaryLine(fromRecord.out, "state hash"), test::SummaryLine(fromScript.out, "state hash"));
}

}  // namespace
}  // namespace th
