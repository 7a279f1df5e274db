// Where the binary looks for its assets and its desktop module, and that a
// headless run never loads the window libraries.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "app/InstallLayout.h"
#include "support/ProcessRun.h"
#include "support/TestTempDir.h"

namespace th {
namespace {

using test::TestTempDir;
using test::WriteWholeFile;

// One arrangement of files around prefix/bin, with the assets folder and module the lookup should
// return for it.
struct LayoutCase {
  std::string name;
  std::vector<std::string> files;  // made under the temporary root
  std::string assets;              // expected, relative to the root; "" for none
  std::string module;
};
// Test names and failure messages show the case by its name.
void PrintTo(const LayoutCase& c, std::ostream* os) {
  *os << c.name;
}

class InstallLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(InstallLayoutTest, FindsTheCompanionsOfABinaryInBin) {
  const LayoutCase& c = GetParam();
  TestTempDir root;
  // The folder is made for every case, because some cases put no file in it and the lookup still
  // starts from there.
  std::filesystem::create_directories(root / "prefix/bin");
  for (const std::string& file : c.files) {
    std::filesystem::create_directories((root / file).parent_path());
    // The content is the same "{}" even for the .so files, so the expected results rest on which
    // files exist, not on what they hold.
    WriteWholeFile(root / file, "{}");
  }
  const std::filesystem::path bin = root / "prefix/bin";
  // "" is mapped to an empty path explicitly, since joining it to the root would give the root
  // folder and not "nothing found".
  EXPECT_EQ(InstallLayout::AssetsFor(bin), c.assets.empty() ? std::filesystem::path() : root / c.assets);
  EXPECT_EQ(InstallLayout::DesktopModuleFor(bin), c.module.empty() ? std::filesystem::path() : root / c.module);
}

// The installed places are share/toehold and lib/toehold next to bin; the build tree's are inside
// bin itself. The third case has both and expects the installed pair, which fixes the order of the
// lookup.
INSTANTIATE_TEST_SUITE_P(
    Layouts, InstallLayoutTest,
    ::testing::Values(LayoutCase{"Installed",
                                 {"prefix/share/toehold/build.json", "prefix/lib/toehold/toehold-desktop.so"},
                                 "prefix/share/toehold",
                                 "prefix/lib/toehold/toehold-desktop.so"},
                      LayoutCase{"BuildTree",
                                 {"prefix/bin/assets/build.json", "prefix/bin/toehold-desktop.so"},
                                 "prefix/bin/assets",
                                 "prefix/bin/toehold-desktop.so"},
                      LayoutCase{"InstalledWinsOverABuildTreeBesideIt",
                                 {"prefix/share/toehold/build.json", "prefix/bin/assets/build.json",
                                  "prefix/lib/toehold/toehold-desktop.so", "prefix/bin/toehold-desktop.so"},
                                 "prefix/share/toehold",
                                 "prefix/lib/toehold/toehold-desktop.so"},
                      // A share/toehold without a build list is someone else's folder, not the assets.
                      LayoutCase{"AssetsFolderWithoutABuildList", {"prefix/share/toehold/other.json"}, "", ""},
                      LayoutCase{"Nothing", {}, "", ""}),
    [](const ::testing::TestParamInfo<LayoutCase>& info) { return info.param.name; });

// An empty folder must give an empty answer, not a path relative to the working directory.
TEST(InstallLayoutFolderTest, NoBinaryFolderFindsNothing) {
  EXPECT_TRUE(InstallLayout::AssetsFor({}).empty());
  EXPECT_TRUE(InstallLayout::DesktopModuleFor({}).empty());
}

TEST(InstallLayoutFolderTest, TheTestBinaryKnowsItsOwnFolder) {
  const std::filesystem::path dir = InstallLayout::ExecutableDir();
  ASSERT_FALSE(dir.empty());
  // Ties the test to the file name of the test program: renaming that target means changing this
  // line too.
  EXPECT_TRUE(std::filesystem::is_regular_file(dir / "toehold_tests")) << dir;
}

// LD_DEBUG=files makes the dynamic linker name every library it opens on stderr.
test::ProcessResult LayoutRunTracingLibraries(const TestTempDir& tmp, std::vector<std::string> args,
                                              std::vector<std::string> extra) {
  // `extra` is a copy, so the caller's list stays as it was. The trace shares stderr with the
  // program's own messages, so callers search it for parts of names rather than compare it whole.
  extra.push_back("LD_DEBUG=files");
  extra.push_back("XDG_DATA_HOME=" + (tmp / "xdg").string());
  return test::RunProcess(tmp.path(), args, {"XDG_DATA_HOME"}, extra);
}

// DISPLAY is set on purpose: with a display on offer, it is --headless that must keep the window
// libraries out.
TEST(DesktopModuleTest, AHeadlessRunLoadsNoWindowLibrary) {
  TestTempDir tmp;
  const test::ProcessResult r =
      LayoutRunTracingLibraries(tmp, {TOEHOLD_BINARY, "--headless", "--frames", "3"}, {"DISPLAY=:0"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("frames: 3"), std::string::npos) << r.out;
  // These are parts of file names, so a library is found whatever version suffix follows its name.
  for (const char* library : {"toehold-desktop.so", "libSDL2", "libepoxy", "libGL", "libimgui"})
    EXPECT_EQ(r.err.find(library), std::string::npos) << library << " was loaded";
}

TEST(DesktopModuleTest, ADesktopRunOpensTheModule) {
  // A window needs an X server, and xvfb-run provides a virtual one; where it is not installed the
  // test is skipped, not failed.
  const std::string xvfb = test::FindInPath("xvfb-run");
  if (xvfb.empty()) GTEST_SKIP() << "xvfb-run is not installed (scripts/setup installs it)";
  TestTempDir tmp;
  // -a lets xvfb-run look for a free server number, -n gives the number it starts from, and -s
  // passes the server its portrait screen, 1080 by 1920 with 24-bit colour.
  const test::ProcessResult r =
      LayoutRunTracingLibraries(tmp,
                                {xvfb, "-a", "-n", test::XvfbFirstServer(), "-s", "-screen 0 1080x1920x24",
                                 TOEHOLD_BINARY, "--frames", "2", "--screenshot", (tmp / "shot.png").string()},
                                {});
  // The library trace is long, so only the last 4000 characters are shown: 10000 characters start
  // at 6000. The size test keeps the unsigned subtraction from wrapping round when there are
  // fewer.
  ASSERT_EQ(r.exitCode, 0) << r.err.substr(r.err.size() > 4000 ? r.err.size() - 4000 : 0);
  // This and the next line look for names that the headless test requires to be absent, which
  // shows that the trace does report them when they are loaded.
  EXPECT_NE(r.err.find("toehold-desktop.so"), std::string::npos);
  EXPECT_NE(r.err.find("libSDL2"), std::string::npos);
}

// A copy of the binary with its assets but without the module beside it.
TEST(DesktopModuleTest, WithoutTheModuleItSaysSoAndRunsHeadless) {
  TestTempDir tmp;
  std::filesystem::create_directories(tmp / "bin");
  // A real copy, so that the folder the program sits in is this bin, where no module lies beside
  // it.
  std::filesystem::copy_file(TOEHOLD_BINARY, tmp / "bin/toehold");
  // A link is enough for the assets, and it saves copying the whole tree. They have to be found
  // here, so that the missing module is the only thing that differs.
  std::filesystem::create_directory_symlink(TOEHOLD_ASSETS_DIR, tmp / "bin/assets");
  // DISPLAY is set, so the fall back to headless comes from the missing module and not from a
  // missing display.
  const test::ProcessResult r = test::RunProcess(
      tmp.path(), {(tmp / "bin/toehold").string(), "--frames", "3", "--data-dir", (tmp / "data").string()}, {},
      {"DISPLAY=:0"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.err.find("the desktop front end (toehold-desktop.so) is not installed"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("running headless instead"), std::string::npos) << r.err;
  EXPECT_NE(r.out.find("frames: 3"), std::string::npos) << r.out;

  // The same program is now asked for a screenshot. A headless run cannot give one, so it must
  // fail with 1 rather than fall back as it did above.
  const test::ProcessResult shot =
      test::RunProcess(tmp.path(),
                       {(tmp / "bin/toehold").string(), "--frames", "3", "--data-dir", (tmp / "data").string(),
                        "--screenshot", (tmp / "shot.png").string()},
                       {}, {"DISPLAY=:0"});
  EXPECT_EQ(shot.exitCode, 1);
  EXPECT_NE(shot.err.find("--screenshot needs the desktop front end"), std::string::npos) << shot.err;
}

TEST(DesktopModuleTest, WithoutAssetsBesideItTheBinaryAsksForThem) {
  TestTempDir tmp;
  std::filesystem::create_directories(tmp / "bin");
  std::filesystem::copy_file(TOEHOLD_BINARY, tmp / "bin/toehold");
  // This bin holds neither assets nor a link to them, and no --assets is given, so the run has to
  // stop and name the flag that helps.
  const test::ProcessResult r =
      test::RunProcess(tmp.path(), {(tmp / "bin/toehold").string(), "--headless", "--frames", "1"}, {});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("no assets found beside the program"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("give --assets DIR"), std::string::npos) << r.err;
  // Given, they are used.
  const test::ProcessResult given =
      test::RunProcess(tmp.path(),
                       {(tmp / "bin/toehold").string(), "--headless", "--frames", "1", "--assets", TOEHOLD_ASSETS_DIR,
                        "--data-dir", (tmp / "data").string()},
                       {});
  // The same copy now succeeds, so the failure above came only from the missing assets.
  EXPECT_EQ(given.exitCode, 0) << given.err;
}

}  // namespace
}  // namespace th
