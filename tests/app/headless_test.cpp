// Runs the real toehold binary headless and checks its exit codes and output.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "support/ProcessRun.h"
#include "support/TestTempDir.h"

namespace th {
namespace {

using test::ReadWholeFile;
using test::TestTempDir;
using test::WriteWholeFile;

using HeadlessResult = test::ProcessResult;

// A build of two scenes and a broken third: scene 0 holds three objects,
// scene 1 one, scene 2 names a component type nobody registered.
void HeadlessWriteFixtureAssets(const TestTempDir& tmp) {
  // This makes `assets` and `assets/scenes` in one call and accepts a tree that is already there,
  // so a test may call HeadlessRun several times on one directory.
  std::filesystem::create_directories(tmp / "assets/scenes");
  WriteWholeFile(tmp / "assets/build.json",
                 R"({"scenes": ["scenes/first.json", "scenes/second.json", "scenes/broken.json"]})");
  // `hold` is a child of `wall` and still counts, which is why the cases below expect 3 objects
  // for scene 0, not the 2 at the top level.
  WriteWholeFile(tmp / "assets/scenes/first.json", R"({"objects": [
      {"id": "cam", "name": "Main Camera", "transform": {"position": [0, 1, -10]}},
      {"id": "wall", "name": "Wall", "tag": "Wall"},
      {"id": "hold", "name": "Hold", "parent": "wall", "transform": {"position": [1, 2, 0]}}]})");
  WriteWholeFile(tmp / "assets/scenes/second.json", R"({"objects": [{"id": "only", "name": "Only"}]})");
  // This is well-formed JSON, so only the component type can make the scene fail to load; the
  // SceneWithErrors case looks for both the file name and that type on stderr.
  WriteWholeFile(tmp / "assets/scenes/broken.json",
                 R"({"objects": [{"id": "x", "components": [{"type": "NoSuchComponentType"}]}]})");
}

// Runs toehold with `args`; "{tmp}" in an argument becomes the test's
// directory. Unless the arguments say otherwise, the assets are the fixture
// above and saves go to {tmp}/data; XDG_DATA_HOME points into {tmp} so no
// run touches the real one.
HeadlessResult HeadlessRun(const TestTempDir& tmp, std::vector<std::string> args, bool fixtureAssets = true) {
  bool hasDataDir = false, hasAssets = false;
  for (std::string& a : args) {
    // 5 is the length of "{tmp}". Each search starts again at the front, so one argument may hold
    // the placeholder more than once, but the path put in must not contain it.
    for (size_t at; (at = a.find("{tmp}")) != std::string::npos;) a.replace(at, 5, tmp.path().string());
    // Only a whole argument equal to the flag counts. `args` is a copy, so neither the expansion
    // nor the added flags reach the caller's list or the shared test parameters.
    hasDataDir = hasDataDir || a == "--data-dir";
    hasAssets = hasAssets || a == "--assets";
  }
  if (!hasDataDir) {
    args.push_back("--data-dir");
    args.push_back((tmp / "data").string());
  }
  // A case that names its own --assets gets no fixture at all. Passing false for `fixtureAssets`
  // adds no flag either, which leaves the binary to find its assets by itself.
  if (fixtureAssets && !hasAssets) {
    HeadlessWriteFixtureAssets(tmp);
    args.push_back("--assets");
    args.push_back((tmp / "assets").string());
  }
  // The program's path goes in last because it must stand in front of all its arguments, including
  // the ones added above.
  args.insert(args.begin(), TOEHOLD_BINARY);

  // No display either, so a run without --headless stays off screen.
  return test::RunProcess(tmp.path(), args, {"XDG_DATA_HOME", "DISPLAY", "WAYLAND_DISPLAY"},
                          {"XDG_DATA_HOME=" + (tmp / "xdg").string()});
}

std::string HeadlessLine(const std::string& out, const std::string& name) {
  return test::SummaryLine(out, name);
}

// The expected values are text and must match the summary exactly, so "10.00" does not match "10".
struct HeadlessLengthCase {
  const char* name;
  std::vector<std::string> args;
  const char* frames;
  const char* simulated;
  const char* scene;
  const char* objects;
};
// GoogleTest finds this through the type's namespace and prints the case by name; without it a
// failure would show the struct's raw bytes.
void PrintTo(const HeadlessLengthCase& c, std::ostream* os) {
  *os << c.name;
}

class HeadlessLength : public ::testing::TestWithParam<HeadlessLengthCase> {};

TEST_P(HeadlessLength, RunsTheSceneForTheRequestedLength) {
  const HeadlessLengthCase& c = GetParam();
  TestTempDir tmp;
  const HeadlessResult r = HeadlessRun(tmp, c.args);
  // The run must succeed before its summary is worth comparing, so a bad exit code ends the test
  // here and shows stderr.
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(HeadlessLine(r.out, "frames"), c.frames) << r.out;
  EXPECT_EQ(HeadlessLine(r.out, "simulated"), c.simulated) << r.out;
  EXPECT_EQ(HeadlessLine(r.out, "scene"), c.scene) << r.out;
  EXPECT_EQ(HeadlessLine(r.out, "objects"), c.objects) << r.out;
  // Stricter than a search for "[error]": a successful run on the fixture must write nothing at
  // all to stderr.
  EXPECT_EQ(r.err, "");
}

// The numbers follow from 60 frames a second. 120 frames are 2.00 s, and 2 frames are 2/60 =
// 0.033, printed as 0.03. Going the other way, 0.51 s is 30.6 frames, which becomes 31 whole
// frames, and 31/60 = 0.517 prints as 0.52. Without a length the run takes 600 frames. The lambda
// turns the case names into test names, so they must be unique and hold no spaces.
INSTANTIATE_TEST_SUITE_P(
    Runs, HeadlessLength,
    ::testing::Values(
        HeadlessLengthCase{"Default", {"--headless"}, "600", "10.00", "0", "3"},
        HeadlessLengthCase{"Frames", {"--headless", "--scene", "0", "--frames", "120"}, "120", "2.00", "0", "3"},
        HeadlessLengthCase{"OtherScene", {"--headless", "--scene", "1", "--frames", "2"}, "2", "0.03", "1", "1"},
        HeadlessLengthCase{"Seconds", {"--headless", "--seconds", "5"}, "300", "5.00", "0", "3"},
        HeadlessLengthCase{"FractionalSeconds", {"--headless", "--seconds", "0.51"}, "31", "0.52", "0", "3"},
        HeadlessLengthCase{"ZeroFramesOnlyLoads", {"--headless", "--frames", "0"}, "0", "0.00", "0", "3"}),
    [](const ::testing::TestParamInfo<HeadlessLengthCase>& info) { return std::string(info.param.name); });

struct HeadlessFailureCase {
  const char* name;
  std::vector<std::string> args;
  // 2 stands for a command line that is refused, including one naming a script file or an assets
  // directory that does not exist. 1 stands for a run that fails later, while it opens or loads
  // something.
  int exitCode;
  std::vector<std::string> mentions;  // each must appear on stderr
};
void PrintTo(const HeadlessFailureCase& c, std::ostream* os) {
  *os << c.name;
}

class HeadlessFailure : public ::testing::TestWithParam<HeadlessFailureCase> {};

TEST_P(HeadlessFailure, ExitsNonZeroAndSaysWhy) {
  const HeadlessFailureCase& c = GetParam();
  TestTempDir tmp;
  // The file parses as JSON and fails only on the key name, so the BadScript case can ask for the
  // file, the event's index and the key in the message.
  WriteWholeFile(tmp / "bad.json", R"({"events": [{"time": 1, "key": "NoSuchKey"}]})");
  // A regular file at the place where the DataDirIsAFile case asks for a directory.
  WriteWholeFile(tmp / "afile", "not a directory");
  // This directory exists but has no build.json, so MissingBuildList ends with 1, while
  // MissingAssetsDir names a path that is not there and ends with 2.
  std::filesystem::create_directories(tmp / "emptyassets");
  const HeadlessResult r = HeadlessRun(tmp, c.args);
  EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
  // Each mention is checked on its own without stopping, so one run reports all the missing ones.
  for (const std::string& m : c.mentions)
    EXPECT_NE(r.err.find(m), std::string::npos) << "missing '" << m << "' in: " << r.err;
  EXPECT_EQ(r.out.find("frames: "), std::string::npos) << "no summary after a failure: " << r.out;
}

// The arguments may use {tmp} because HeadlessRun expands it. The fixture's build has scenes 0 to
// 2: 9 and 99 are valid numbers without a scene and give 1, while -1 and "two" are refused as
// arguments and give 2.
INSTANTIATE_TEST_SUITE_P(
    Runs, HeadlessFailure,
    ::testing::Values(
        HeadlessFailureCase{"UnknownFlag", {"--headless", "--bogus"}, 2, {"--bogus"}},
        HeadlessFailureCase{"FramesAndSeconds", {"--headless", "--frames", "10", "--seconds", "1"}, 2, {"excludes"}},
        HeadlessFailureCase{"NegativeFrames", {"--headless", "--frames", "-5"}, 2, {"--frames"}},
        HeadlessFailureCase{"NegativeSeed", {"--headless", "--seed", "-1"}, 2, {"--seed"}},
        HeadlessFailureCase{"SceneNotANumber", {"--headless", "--scene", "two"}, 2, {"--scene"}},
        HeadlessFailureCase{"MissingScriptFile", {"--headless", "--script", "{tmp}/nope.json"}, 2, {"nope.json"}},
        HeadlessFailureCase{"BadScript",
                            {"--headless", "--script", "{tmp}/bad.json"},
                            1,
                            {"bad.json", "events[0]", "unknown key name 'NoSuchKey'"}},
        HeadlessFailureCase{"SceneOutOfRange", {"--headless", "--scene", "99"}, 1, {"cannot load scene 99"}},
        HeadlessFailureCase{
            "SceneWithErrors", {"--headless", "--scene", "2"}, 1, {"scenes/broken.json", "NoSuchComponentType"}},
        HeadlessFailureCase{"NegativeScene", {"--headless", "--scene", "-1"}, 2, {"--scene: -1 is not a whole number"}},
        HeadlessFailureCase{"SceneOutsideTheBuild", {"--headless", "--scene", "9"}, 1, {"cannot load scene 9"}},
        HeadlessFailureCase{"MissingBuildList", {"--headless", "--assets", "{tmp}/emptyassets"}, 1, {"build.json"}},
        HeadlessFailureCase{"MissingAssetsDir", {"--headless", "--assets", "{tmp}/noassets"}, 2, {"noassets"}},
        HeadlessFailureCase{"DataDirIsAFile", {"--headless", "--data-dir", "{tmp}/afile"}, 1, {"afile"}},
        HeadlessFailureCase{
            "LogFileCannotBeOpened", {"--headless", "--log", "{tmp}/no/such/dir/run.log"}, 1, {"run.log"}}),
    [](const ::testing::TestParamInfo<HeadlessFailureCase>& info) { return std::string(info.param.name); });

// The game's own build, with the compiled-in assets directory.
TEST(HeadlessRunTest, RealSceneZeroRunsCleanly) {
  TestTempDir tmp;
  // The false keeps the fixture away, but HeadlessRun still sends the saves to the temporary
  // directory.
  const HeadlessResult r = HeadlessRun(tmp, {"--headless", "--scene", "0", "--seconds", "1"}, false);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // Only error lines fail the test here; other output on stderr is allowed, unlike in
  // HeadlessLength.
  EXPECT_EQ(r.err.find("[error]"), std::string::npos) << r.err;
  EXPECT_EQ(HeadlessLine(r.out, "frames"), "60") << r.out;
  // The values depend on the game's own assets, so only the presence of each line is checked.
  for (const char* line : {"scene", "simulated", "objects", "input events", "state hash", "next random"})
    EXPECT_NE(HeadlessLine(r.out, line), "<none>") << line << " missing from:\n" << r.out;
}

TEST(HeadlessRunTest, HelpListsTheFlagsAndExitsZero) {
  TestTempDir tmp;
  // HeadlessRun still appends --data-dir and --assets, so --help has to win over the flags that
  // follow it.
  const HeadlessResult r = HeadlessRun(tmp, {"--help"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  for (const char* flag :
       {"--headless", "--scene", "--frames", "--seconds", "--script", "--seed", "--data-dir", "--log", "--assets"})
    EXPECT_NE(r.out.find(flag), std::string::npos) << flag << " missing from:\n" << r.out;
  EXPECT_EQ(r.out.find("--report-memory"), std::string::npos) << "the benchmark's flag stays out of --help";
}

TEST(HeadlessRunTest, SameSeedAndScriptGiveTheSameRun) {
  TestTempDir tmp;
  // 180 frames are 3 s, so the five events up to 1.2 s fire and the one at 99 s does not, which
  // gives the "5/6" checked below. Two taps share the time 0.2, and both must count.
  WriteWholeFile(tmp / "script.json", R"({"events": [
      {"time": 0.2, "tap": [540, 400]}, {"time": 0.2, "tap": [100, 1800]},
      {"time": 0.5, "hold": [300, 900], "duration": 0.4}, {"time": 1, "key": "Space"},
      {"time": 1.2, "axis": {"Horizontal": -1}, "duration": 0.5}, {"time": 99, "key": "Q"}]})");
  const std::vector<std::string> args = {"--headless", "--frames", "180", "--script", "{tmp}/script.json"};
  auto withSeed = [&](const char* seed) {
    std::vector<std::string> a = args;
    a.insert(a.end(), {"--seed", seed});
    return HeadlessRun(tmp, a);
  };
  // All three runs use the same data directory, so equal output also requires that nothing saved
  // by the first run changes the summary of the second.
  const HeadlessResult first = withSeed("7"), second = withSeed("7"), other = withSeed("8");
  ASSERT_EQ(first.exitCode, 0) << first.err;
  ASSERT_EQ(second.exitCode, 0) << second.err;
  ASSERT_EQ(other.exitCode, 0) << other.err;
  EXPECT_EQ(first.out, second.out);
  EXPECT_EQ(HeadlessLine(first.out, "input events"), "5/6") << first.out;
  // The random source follows --seed.
  EXPECT_NE(HeadlessLine(first.out, "next random"), "<none>") << first.out;
  // The check above makes sure the first run printed this line, so a missing line there cannot
  // pass as a difference between the seeds.
  EXPECT_NE(HeadlessLine(first.out, "next random"), HeadlessLine(other.out, "next random"));
}

TEST(HeadlessRunTest, LogFileGetsEverythingAndStderrOnlyErrors) {
  TestTempDir tmp;
  const HeadlessResult r = HeadlessRun(tmp, {"--headless", "--frames", "1", "--log", "{tmp}/run.log"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::string log = ReadWholeFile(tmp / "run.log");
  // Neither the scene nor the seed was given, so this line also pins their defaults, 0 and 1.
  EXPECT_NE(log.find("[info] headless run: scene 0, 1 frames, seed 1"), std::string::npos) << log;
  EXPECT_EQ(r.err.find("[info]"), std::string::npos) << r.err;
}

TEST(HeadlessRunTest, FailedLoadIsInTheLogFileToo) {
  TestTempDir tmp;
  // The fixture has no scene 42. The log has to be open before the scene loads, or the error would
  // be missing from it.
  const HeadlessResult r = HeadlessRun(tmp, {"--headless", "--scene", "42", "--log", "{tmp}/run.log"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(ReadWholeFile(tmp / "run.log").find("[error] cannot load scene 42"), std::string::npos);
}

TEST(HeadlessRunTest, WithoutHeadlessSaysSoAndRunsHeadless) {
  TestTempDir tmp;
  const HeadlessResult r = HeadlessRun(tmp, {"--frames", "3"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.err.find("running headless"), std::string::npos) << r.err;
  EXPECT_EQ(HeadlessLine(r.out, "frames"), "3") << r.out;
}

TEST(HeadlessRunTest, ReportMemoryAddsThePeakResidentSize) {
  TestTempDir tmp;
  const HeadlessResult r = HeadlessRun(tmp, {"--headless", "--frames", "1", "--report-memory"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_GT(std::atol(HeadlessLine(r.out, "peak-rss-kb").c_str()), 0) << r.out;
  // The second run leaves the flag out to show that the line appears only on request.
  EXPECT_EQ(HeadlessLine(HeadlessRun(tmp, {"--headless", "--frames", "1"}).out, "peak-rss-kb"), "<none>");
}

}  // namespace
}  // namespace th
