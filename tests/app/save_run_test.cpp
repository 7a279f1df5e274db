// The saved progress of real headless runs: what reaches the disk, how a run
// says that it did not, and saves no launch may choke on.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "support/ProcessRun.h"
#include "support/TestTempDir.h"

namespace th {
namespace {

namespace fs = std::filesystem;

// Runs the game headless with its data under tmp. XDG_DATA_HOME is first dropped from the
// inherited environment and then set to a folder in tmp, so even a fallback to the default
// location stays inside the test's directory.
test::ProcessResult SaveRunPlay(const test::TestTempDir& tmp, std::vector<std::string> extra) {
  std::vector<std::string> args = {TOEHOLD_BINARY, "--headless", "--data-dir", (tmp / "data").string()};
  args.insert(args.end(), extra.begin(), extra.end());
  return test::RunProcess(tmp.path(), args, {"XDG_DATA_HOME", "DISPLAY", "WAYLAND_DISPLAY"},
                          {"XDG_DATA_HOME=" + (tmp / "xdg").string()});
}

const std::string kSaveRunWinScript = std::string(TOEHOLD_ASSETS_DIR) + "/scripts/level1-win.json";

// Plays the winning script to the end, then compares the file on disk with the printed summary, so
// a reward that was shown but not stored fails here.
TEST(SaveRunTest, AWinReachesTheDiskWithItsReward) {
  test::TestTempDir tmp;
  const test::ProcessResult r = SaveRunPlay(tmp, {"--script", kSaveRunWinScript, "--seconds", "25"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  ASSERT_EQ(test::SummaryLine(r.out, "result"), "won") << r.out;
  EXPECT_EQ(test::SummaryLine(r.out, "saved"), "yes");
  const auto doc = nlohmann::json::parse(test::ReadWholeFile(tmp / "data/prefs.json"));
  // Winning level 1 moves both counters on to 2.
  EXPECT_EQ(doc["ints"]["Level"], 2);
  EXPECT_EQ(doc["ints"]["LevelShow"], 2);
  // Gold is stored among the floats, while the summary prints a whole number. Reading it as int
  // makes a stored 12.0 compare as "12".
  EXPECT_EQ(std::to_string(doc["floats"]["Gold"].get<int>()), test::SummaryLine(r.out, "gold"));
  // No temp file is left behind.
  for (const auto& e : fs::directory_iterator(tmp / "data"))
    EXPECT_FALSE(e.path().filename().string().starts_with("prefs.json.tmp")) << e.path();
}

// Holds the lock of the save file while the game runs, which forces a save that cannot happen, and
// checks the exit code, stderr, the summary and the untouched file.
TEST(SaveRunTest, ARunThatCouldNotSaveSaysSoAndExitsThree) {
  test::TestTempDir tmp;
  fs::create_directories(tmp / "data");
  // Level 0 makes the loader write Level 1 at once.
  test::WriteWholeFile(tmp / "data/prefs.json", R"({"ints": {"Level": 0}})");
  // This test plays the other running copy.
  const int lock = ::open((tmp / "data/prefs.json.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_GE(lock, 0);
  // A flock belongs to the open file description, so the game's own open of the same file
  // conflicts with it. O_CLOEXEC keeps the descriptor out of the child, and LOCK_NB fails the test
  // at once where a plain lock would wait.
  ASSERT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0);
  // The lock must stay held until the child has exited; closing the descriptor releases it.
  const test::ProcessResult r = SaveRunPlay(tmp, {"--frames", "3"});
  ::close(lock);
  EXPECT_EQ(r.exitCode, 3) << r.err;
  EXPECT_NE(r.err.find("in use by another running copy"), std::string::npos) << r.err;
  // The run still plays on with Level 1 in memory, although the disk keeps Level 0.
  EXPECT_EQ(test::SummaryLine(r.out, "level"), "1");
  EXPECT_NE(test::SummaryLine(r.out, "saved").find("no (another running copy"), std::string::npos) << r.out;
  // Compared byte for byte, so even a rewrite with the same meaning but other formatting would
  // fail.
  EXPECT_EQ(test::ReadWholeFile(tmp / "data/prefs.json"), R"({"ints": {"Level": 0}})");

  // Nothing to save, nothing failed: a read-only run that wrote nothing is fine.
  const test::ProcessResult quiet = SaveRunPlay(tmp, {"--frames", "3"});
  EXPECT_EQ(quiet.exitCode, 0) << quiet.err;
}

// The desktop front end reports it the same way, on stderr and in its exit code.
TEST(SaveRunTest, ADesktopRunThatCouldNotSaveExitsThree) {
  const std::string xvfb = test::FindInPath("xvfb-run");
  if (xvfb.empty()) GTEST_SKIP() << "xvfb-run is not installed (scripts/setup installs it)";
  test::TestTempDir tmp;
  fs::create_directories(tmp / "data");
  test::WriteWholeFile(tmp / "data/prefs.json", R"({"ints": {"Level": 0}})");
  const int lock = ::open((tmp / "data/prefs.json.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_GE(lock, 0);
  // As in the headless test, the lock is taken before the game starts and closed after it has
  // ended.
  ASSERT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0);
  // DISPLAY is absent from the unset names because xvfb-run provides it to the game; XDG_DATA_HOME
  // is again pointed into tmp.
  const test::ProcessResult r = test::RunProcess(
      tmp.path(),
      {xvfb, "-a", "-n", test::XvfbFirstServer(), "-s", "-screen 0 1080x1920x24", TOEHOLD_BINARY, "--data-dir",
       (tmp / "data").string(), "--screenshot", (tmp / "shot.png").string(), "--frames", "3"},
      {"XDG_DATA_HOME"}, {"XDG_DATA_HOME=" + (tmp / "xdg").string()});
  ::close(lock);
  EXPECT_EQ(r.exitCode, 3) << r.err;
  EXPECT_NE(r.err.find("progress not saved: another running copy"), std::string::npos) << r.err;
}

// A save file that cannot be used, with the name its test is shown under. The text is a
// std::string because one case is built at run time and is 200,000 characters long.
struct SaveRunBadSave {
  const char* name;
  std::string text;
};

// Keeps test output to the case name; GoogleTest would otherwise dump the raw bytes of the struct.
void PrintTo(const SaveRunBadSave& c, std::ostream* os) {
  *os << c.name;
}

class SaveRunBadSaveTest : public testing::TestWithParam<SaveRunBadSave> {};

// Each of these aborted, crashed or was kept for good at every launch.
TEST_P(SaveRunBadSaveTest, IsSetAsideAndTheRunStartsFresh) {
  test::TestTempDir tmp;
  fs::create_directories(tmp / "data");
  test::WriteWholeFile(tmp / "data/prefs.json", GetParam().text);
  const test::ProcessResult r = SaveRunPlay(tmp, {"--frames", "3"});
  // Messages are cut to 2000 characters, so stderr that quotes a huge save does not flood the test
  // report.
  ASSERT_EQ(r.exitCode, 0) << r.err.substr(0, 2000);
  EXPECT_NE(r.err.find("kept it as"), std::string::npos) << r.err.substr(0, 2000);
  // Gold of 1 is the starting value, which shows that the run fell back to a fresh state. "saved"
  // must then be "yes": the bad file may not block new progress.
  EXPECT_EQ(test::SummaryLine(r.out, "gold"), "1");
  EXPECT_EQ(test::SummaryLine(r.out, "saved"), "yes");
  int kept = 0;
  for (const auto& e : fs::directory_iterator(tmp / "data"))
    if (e.path().filename().string().starts_with("prefs.json.corrupt-")) ++kept;
  // Exactly one copy is expected: none would mean the player's file was lost, and more would mean
  // it was set aside repeatedly.
  EXPECT_EQ(kept, 1);
}

// 1e400 is past the largest double, about 1.8e308. JSON has no literal for NaN or infinity, so
// those cases spell them as strings. The last nests 100,000 arrays, deep enough to exhaust the
// stack of code that recurses once per level.
INSTANTIATE_TEST_SUITE_P(
    Saves, SaveRunBadSaveTest,
    testing::Values(SaveRunBadSave{"gold_past_double", R"({"ints":{},"floats":{"Gold":1e400}})"},
                    SaveRunBadSave{"gold_nan", R"({"ints":{"Level":3},"floats":{"Gold":"NaN"}})"},
                    SaveRunBadSave{"gold_infinite", R"({"ints":{"Level":3},"floats":{"Gold":"-Infinity"}})"},
                    SaveRunBadSave{"nested_100000_deep", std::string(100000, '[') + std::string(100000, ']')}),
    [](const testing::TestParamInfo<SaveRunBadSave>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace th
