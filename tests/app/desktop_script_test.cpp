// A script played on the desktop (scaled to its window) does what the same
// script does headless: the game logs the same lines in the same order.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/ProcessRun.h"
#include "support/TestTempDir.h"

namespace th {
namespace {

using test::ReadWholeFile;
using test::TestTempDir;

// The log without its first line, which names the front end.
std::string DesktopScriptLogBody(const std::filesystem::path& file) {
  const std::string log = ReadWholeFile(file);
  const size_t eol = log.find('\n');
  return eol == std::string::npos ? std::string() : log.substr(eol + 1);
}

TEST(DesktopScriptReplay, Level1TapsPlayAsTheyDoHeadless) {
  const std::string xvfb = test::FindInPath("xvfb-run");
  if (xvfb.empty()) GTEST_SKIP() << "xvfb-run is not installed (scripts/setup installs it)";
  TestTempDir tmp;
  // The start tap, then four throws; a press that stuck would throw again and again.
  const std::string script = std::string(TOEHOLD_ASSETS_DIR) + "/scripts/level1-win.json";
  const std::vector<std::string> unset = {"XDG_DATA_HOME"};
  const std::vector<std::string> xdg = {"XDG_DATA_HOME=" + (tmp / "xdg").string()};

  const test::ProcessResult headless =
      test::RunProcess(tmp.path(),
                       {TOEHOLD_BINARY, "--headless", "--frames", "280", "--script", script, "--data-dir",
                        (tmp / "data").string(), "--log", (tmp / "headless.log").string()},
                       {"XDG_DATA_HOME", "DISPLAY", "WAYLAND_DISPLAY"}, xdg);
  ASSERT_EQ(headless.exitCode, 0) << headless.err;
  std::filesystem::remove_all(tmp / "data");  // both start from a fresh install
  const test::ProcessResult desktop =
      test::RunProcess(tmp.path(),
                       {xvfb, "-a", "-n", test::XvfbFirstServer(), "-s", "-screen 0 1080x1920x24", TOEHOLD_BINARY,
                        "--screenshot", (tmp / "shot.png").string(), "--frames", "280", "--script", script,
                        "--data-dir", (tmp / "data").string(), "--log", (tmp / "desktop.log").string()},
                       unset, xdg);
  ASSERT_EQ(desktop.exitCode, 0) << desktop.err;

  const std::string expected = DesktopScriptLogBody(tmp / "headless.log");
  ASSERT_NE(expected.find("Wall"), std::string::npos) << "the script threw nothing:\n" << expected;
  EXPECT_EQ(DesktopScriptLogBody(tmp / "desktop.log"), expected);
}

}  // namespace
}  // namespace th
