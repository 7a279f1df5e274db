// The command line's version and window flags, parsed in process.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "support/TestTempDir.h"

namespace th {
namespace {

// An empty code means the arguments were accepted and the game may go on; a value is the exit code
// to stop with.
struct CommandLineRun {
  std::optional<int> code;
  RunOptions options;
  std::string out, err;
};

CommandLineRun CommandLineParse(std::vector<std::string> args, const std::string& assets = TOEHOLD_ASSETS_DIR) {
  args.insert(args.begin(), "toehold");
  // Assets are found beside the game's binary, not the tests'.
  args.insert(args.end(), {"--assets", assets});
  // The pointers refer to the strings inside args, so args must not change from here until Parse
  // returns.
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  std::ostringstream out, err;
  CommandLineRun run;
  run.code = CommandLine::Parse(static_cast<int>(argv.size()), argv.data(), run.options, out, err);
  run.out = out.str();
  run.err = err.str();
  return run;
}

TEST(CommandLineTest, VersionPrintsTheNameAndTheProjectVersion) {
  const CommandLineRun run = CommandLineParse({"--version"});
  EXPECT_EQ(run.code, 0);
  // Compares the whole output, so an extra line fails too. TOEHOLD_VERSION has to be a string
  // literal, as it is joined to its neighbours at compile time.
  EXPECT_EQ(run.out, "toehold " TOEHOLD_VERSION "\n");
}

struct WindowFlagCase {
  std::string name;
  std::vector<std::string> args;
  // Three outcomes: true, false, or empty when neither flag is given, which keeps "not asked for"
  // apart from --windowed.
  std::optional<bool> fullscreen;
};
// Test names and failure messages show the case by its name.
void PrintTo(const WindowFlagCase& c, std::ostream* os) {
  *os << c.name;
}

class CommandLineWindowTest : public ::testing::TestWithParam<WindowFlagCase> {};

TEST_P(CommandLineWindowTest, FullscreenAndWindowedSetTheStart) {
  const CommandLineRun run = CommandLineParse(GetParam().args);
  ASSERT_FALSE(run.code) << run.err;
  EXPECT_EQ(run.options.fullscreen, GetParam().fullscreen);
}

INSTANTIATE_TEST_SUITE_P(Flags, CommandLineWindowTest,
                         ::testing::Values(WindowFlagCase{"Neither", {}, std::nullopt},
                                           WindowFlagCase{"Fullscreen", {"--fullscreen"}, true},
                                           WindowFlagCase{"Windowed", {"--windowed"}, false}),
                         [](const ::testing::TestParamInfo<WindowFlagCase>& info) { return info.param.name; });

TEST(CommandLineTest, FullscreenAndWindowedTogetherAreRefused) {
  const CommandLineRun run = CommandLineParse({"--fullscreen", "--windowed"});
  EXPECT_EQ(run.code, CommandLine::kUsageError);
  // The message is searched for one word, so its wording may change around it.
  EXPECT_NE(run.err.find("excludes"), std::string::npos) << run.err;
}

struct NumberFlagCase {
  std::string name;
  std::vector<std::string> args;
  const char* message;  // empty: accepted
};
// Test names and failure messages show the case by its name.
void PrintTo(const NumberFlagCase& c, std::ostream* os) {
  *os << c.name;
}

class CommandLineNumberTest : public ::testing::TestWithParam<NumberFlagCase> {};

// A refused value must give both the usage error and the expected text. A case with an empty
// message passes when parsing returns no exit code.
TEST_P(CommandLineNumberTest, OutOfRangeIsRefusedNotClamped) {
  const CommandLineRun run = CommandLineParse(GetParam().args);
  if (std::string(GetParam().message).empty()) {
    EXPECT_FALSE(run.code) << run.err;
    return;
  }
  EXPECT_EQ(run.code, CommandLine::kUsageError);
  EXPECT_NE(run.err.find(GetParam().message), std::string::npos) << run.err;
}

// The values sit on the edges: 18446744073709551616 is 2^64, one past the largest 64-bit seed, and
// 2147483648 is 2^31, one past the largest int. 600000000 frames is accepted and 600000001 is not.
// 1e400 is beyond a double's range of about 1.8e308, and for it only the flag's name is looked for
// in the message.
INSTANTIATE_TEST_SUITE_P(
    Flags, CommandLineNumberTest,
    ::testing::Values(
        NumberFlagCase{"FramesPastUint64",
                       {"--frames", "18446744073709551616"},
                       "--frames: 18446744073709551616 is out of range (0 to 600000000)"},
        NumberFlagCase{"FramesPastTheLongestRun", {"--frames", "600000001"}, "is out of range"},
        NumberFlagCase{"FramesAtTheLongestRun", {"--frames", "600000000"}, ""},
        NumberFlagCase{"NegativeFrames", {"--frames", "-5"}, "--frames: -5 is not a whole number"},
        NumberFlagCase{"FractionalFrames", {"--frames", "2.5"}, "--frames: 2.5 is not a whole number"},
        NumberFlagCase{
            "SeedPastUint64", {"--seed", "18446744073709551616"}, "--seed: 18446744073709551616 is out of range"},
        NumberFlagCase{"LargestSeed", {"--seed", "18446744073709551615"}, ""},
        NumberFlagCase{"NegativeSeed", {"--seed", "-1"}, "--seed: -1 is not a whole number"},
        NumberFlagCase{"ScenePastInt", {"--scene", "2147483648"}, "--scene: 2147483648 is out of range"},
        NumberFlagCase{"SecondsPastTheLongestRun", {"--seconds", "1e8"}, "--seconds: 1e+08 is out of range"},
        NumberFlagCase{"SecondsOverflowingDouble", {"--seconds", "1e400"}, "--seconds"}),
    [](const ::testing::TestParamInfo<NumberFlagCase>& info) { return info.param.name; });

// The largest seed is odd and needs all 64 bits, so a detour through a double would round it to
// 2^64 and a signed type could not hold it.
TEST(CommandLineTest, NumbersInRangeAreKeptExactly) {
  const CommandLineRun run = CommandLineParse({"--seed", "18446744073709551615", "--frames", "7", "--scene", "3"});
  ASSERT_FALSE(run.code) << run.err;
  EXPECT_EQ(run.options.seed, 18446744073709551615ull);
  EXPECT_EQ(run.options.frames, 7);
  EXPECT_EQ(run.options.scene, 3);
}

// Gives each test a fresh assets directory, a second directory beside it, and links that stay
// inside or lead out.
class CommandLinePathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(tmp / "assets/demos");
    std::filesystem::create_directories(tmp / "elsewhere");
    test::WriteWholeFile(tmp / "assets/build.json", R"({"scenes": []})");
    test::WriteWholeFile(tmp / "assets/demos/real.json", R"({"scenes": []})");
    // This file exists and has the same content as the ones inside, so a refusal comes from where
    // it lies and not from a missing or broken file.
    test::WriteWholeFile(tmp / "elsewhere/build.json", R"({"scenes": []})");
    std::filesystem::create_symlink(tmp / "elsewhere/build.json", tmp / "assets/away.json");
    std::filesystem::create_symlink(tmp / "elsewhere", tmp / "assets/awaydir");
    // A relative link is resolved from the directory that holds it, so this one leads to
    // assets/demos/real.json.
    std::filesystem::create_symlink("demos/real.json", tmp / "assets/near.json");
  }
  test::TestTempDir tmp;
};

TEST_F(CommandLinePathTest, RelativeAndAbsoluteAssetsAreTheSameRoot) {
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(tmp.path());
  const CommandLineRun relative = CommandLineParse({}, "assets");
  const CommandLineRun dotted = CommandLineParse({}, "./assets/../assets/");
  // The working directory belongs to the whole process. It is put back before the first ASSERT,
  // which could leave the test early and strand later tests in the temporary directory.
  std::filesystem::current_path(before);
  const CommandLineRun absolute = CommandLineParse({}, (tmp / "assets").string());
  ASSERT_FALSE(relative.code) << relative.err;
  ASSERT_FALSE(dotted.code) << dotted.err;
  ASSERT_FALSE(absolute.code) << absolute.err;
  EXPECT_TRUE(relative.options.assetsDir.is_absolute()) << relative.options.assetsDir;
  // All three spellings must yield the same path, including the one with dot segments and a
  // trailing slash.
  EXPECT_EQ(relative.options.assetsDir, absolute.options.assetsDir);
  EXPECT_EQ(dotted.options.assetsDir, absolute.options.assetsDir);
}

struct BuildPathCase {
  std::string name;
  std::string build;
  const char* message;  // empty: accepted
};

// WithParamInterface adds only the parameter. TestWithParam would bring in a second
// ::testing::Test base beside the one from CommandLinePathTest.
class CommandLineBuildTest : public CommandLinePathTest, public ::testing::WithParamInterface<BuildPathCase> {};

TEST_P(CommandLineBuildTest, StaysInsideTheAssetsDirectory) {
  const CommandLineRun run = CommandLineParse({"--build", GetParam().build}, (tmp / "assets").string());
  if (std::string(GetParam().message).empty()) {
    EXPECT_FALSE(run.code) << run.err;
    return;
  }
  EXPECT_EQ(run.code, CommandLine::kUsageError);
  EXPECT_NE(run.err.find(GetParam().message), std::string::npos) << run.err;
}

// The messages tell three refusals apart: an absolute path, a path that climbs out by its own
// text, and one that looks inside but leads out through a link. near.json shows that a link is
// accepted when its target stays inside.
INSTANTIATE_TEST_SUITE_P(
    Paths, CommandLineBuildTest,
    ::testing::Values(BuildPathCase{"Plain", "demos/real.json", ""}, BuildPathCase{"LinkInside", "near.json", ""},
                      BuildPathCase{"LinkToAFileOutside", "away.json", "outside the assets directory"},
                      BuildPathCase{"ThroughALinkedDirectory", "awaydir/build.json", "outside the assets directory"},
                      BuildPathCase{"DotDot", "../elsewhere/build.json", "leaves the assets directory"},
                      BuildPathCase{"Absolute", "/etc/passwd", "is absolute"}),
    [](const ::testing::TestParamInfo<BuildPathCase>& info) { return info.param.name; });

}  // namespace
}  // namespace th
