// The command line's version and window flags, parsed in process.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/CommandLine.h"

namespace th {
namespace {

struct CommandLineRun {
  std::optional<int> code;
  RunOptions options;
  std::string out, err;
};

CommandLineRun CommandLineParse(std::vector<std::string> args) {
  args.insert(args.begin(), "toehold");
  // Assets are found beside the game's binary, not the tests'.
  args.insert(args.end(), {"--assets", TOEHOLD_ASSETS_DIR});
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
  EXPECT_EQ(run.out, "toehold " TOEHOLD_VERSION "\n");
}

struct WindowFlagCase {
  std::string name;
  std::vector<std::string> args;
  std::optional<bool> fullscreen;
};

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
  EXPECT_NE(run.err.find("excludes"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace th
