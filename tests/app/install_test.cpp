// `cmake --install` into a temporary prefix gives a game that runs from
// there: it finds its assets and its desktop module beside itself and wins
// level 1 with the shipped script.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/ProcessRun.h"
#include "support/TestTempDir.h"

namespace th {
namespace {

using test::TestTempDir;

// GoogleTest builds a new fixture for each test, so every test installs into its own empty prefix
// and none sees files left by another.
class InstallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // This copies from the existing build directory, so the project must be built before these
    // tests run.
    const test::ProcessResult r =
        test::RunProcess(tmp.path(), {TOEHOLD_CMAKE, "--install", TOEHOLD_BUILD_DIR, "--prefix", prefix.string()}, {});
    // A fatal failure in SetUp skips the test body, so a failed install is reported once, with the
    // output of cmake.
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
  }
  // `tmp` must stay declared before `prefix`, which is initialised from it; members are built in
  // the order of declaration.
  TestTempDir tmp;
  std::filesystem::path prefix = tmp / "prefix";
};

TEST_F(InstallTest, PutsEachPieceWhereTheDesktopAndTheBinaryLookForIt) {
  for (const char* file :
       {"bin/toehold", "lib/toehold/toehold-desktop.so", "share/toehold/build.json",
        "share/toehold/scripts/level1-win.json", "share/applications/org.toehold.Toehold.desktop",
        "share/metainfo/org.toehold.Toehold.metainfo.xml", "share/icons/hicolor/16x16/apps/toehold.png",
        "share/icons/hicolor/48x48/apps/toehold.png", "share/icons/hicolor/256x256/apps/toehold.png"})
    EXPECT_TRUE(std::filesystem::is_regular_file(prefix / file)) << file;
  const std::string entry = test::ReadWholeFile(prefix / "share/applications/org.toehold.Toehold.desktop");
  // The newlines on both sides make this match a whole line, so "Exec=toehold --flag" would not
  // pass.
  EXPECT_NE(entry.find("\nExec=toehold\n"), std::string::npos) << entry;
  EXPECT_NE(entry.find("\nIcon=toehold\n"), std::string::npos) << entry;
  const std::string meta = test::ReadWholeFile(prefix / "share/metainfo/org.toehold.Toehold.metainfo.xml");
  // The compiler joins the macro with the literals around it. The closing quote is part of the
  // search, so version 1.2 would not match an entry for 1.20.
  EXPECT_NE(meta.find("<release version=\"" TOEHOLD_VERSION "\""), std::string::npos) << meta;
}

TEST_F(InstallTest, TheInstalledCopyWinsLevel1FromItsOwnAssets) {
  // No --assets is given, so the installed binary has to find share/toehold by itself.
  const test::ProcessResult r =
      test::RunProcess(tmp.path(),
                       {(prefix / "bin/toehold").string(), "--headless", "--data-dir", (tmp / "data").string(),
                        "--script", (prefix / "share/toehold/scripts/level1-win.json").string(), "--seconds", "18",
                        "--log", (tmp / "log.txt").string()},
                       {});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(test::SummaryLine(r.out, "result"), "won") << r.out;
  // Winning level 1 moves the saved level on to 2.
  EXPECT_EQ(test::SummaryLine(r.out, "level"), "2") << r.out;
}

TEST_F(InstallTest, TheInstalledCopyOpensItsWindowFromItsOwnModule) {
  const std::string xvfb = test::FindInPath("xvfb-run");
  if (xvfb.empty()) GTEST_SKIP() << "xvfb-run is not installed (scripts/setup installs it)";
  const test::ProcessResult r = test::RunProcess(
      tmp.path(),
      {xvfb, "-a", "-n", test::XvfbFirstServer(), "-s", "-screen 0 1080x1920x24", (prefix / "bin/toehold").string(),
       "--data-dir", (tmp / "data").string(), "--frames", "3", "--screenshot", (tmp / "shot.png").string()},
      {"XDG_DATA_HOME"}, {"LD_DEBUG=files"});
  ASSERT_EQ(r.exitCode, 0) << r.err.substr(r.err.size() > 4000 ? r.err.size() - 4000 : 0);
  EXPECT_TRUE(std::filesystem::exists(tmp / "shot.png"));
  // The full path is searched for, so a module loaded from the build tree would not count.
  EXPECT_NE(r.err.find((prefix / "lib/toehold/toehold-desktop.so").string()), std::string::npos);
}

}  // namespace
}  // namespace th
