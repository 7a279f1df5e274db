// The free-climbing demo: its build list played in this process with its
// stick script (where the character hangs after each move), and through the
// real binary with --build, headless and on screen.
#include <gtest/gtest.h>
#include <stb_image.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/files/JsonSceneSource.h"
#include "engine/files/ScriptedInput.h"
#include "engine/services/LogCapture.h"
#include "platform/Assets.h"
#include "platform/Scene.h"
#include "platform/Transform.h"
#include "support/GameFixture.h"
#include "support/ProcessRun.h"
#include "support/TestTempDir.h"

namespace th::test {
namespace {

const std::string kWallClimbDemoBuild = "demos/wallclimb.json";
const std::string kWallClimbDemoScript = std::string(TOEHOLD_ASSETS_DIR) + "/demos/wallclimb/climb.json";

class WallClimbDemoTest : public GameFixture {
 protected:
  WallClimbDemoTest() : scenes(TOEHOLD_ASSETS_DIR), oldAssets_(Assets::Root()) {
    Assets::SetRoot(TOEHOLD_ASSETS_DIR);
    world.SetSceneSource(&scenes);
    world.SetInputSource(&script);
  }
  ~WallClimbDemoTest() override { Assets::SetRoot(oldAssets_); }

  void RunUntil(float seconds) {
    while (world.time().unscaledSinceStart < seconds - 1e-4f) Frames(1);
  }
  // How far the climber's grip is from the hold of that row and column.
  float GripFromHold(int row, int column) {
    GameObject* grip = Scene::FindObject("Grip");
    GameObject* hold = Scene::FindObject("Hand Hold " + std::to_string(row) + "-" + std::to_string(column));
    if (!grip || !hold) {
      ADD_FAILURE() << "no grip or no hold " << row << "-" << column;
      return 1e9f;
    }
    return math::Distance(grip->transform().position(), hold->transform().position());
  }

  JsonSceneSource scenes;
  ScriptedInput script;

 private:
  std::string oldAssets_;
};

TEST_F(WallClimbDemoTest, TheStickScriptClimbsUpRightLeftAndDown) {
  LogCapture log;
  ASSERT_TRUE(scenes.LoadBuildList(kWallClimbDemoBuild));
  std::string error;
  ASSERT_TRUE(script.LoadFile(kWallClimbDemoScript, error)) << error;
  ASSERT_TRUE(world.LoadSceneNow(0)) << ::testing::PrintToString(log.errors());

  struct Stop {
    float time;
    int row, column;
    const char* after;
  };
  // The holds are rows 0-4 from the bottom, columns 0-4 from the left.
  const Stop stops[] = {
      {3.4f, 0, 2, "walking to the wall and the first attach"},
      {6.4f, 2, 2, "two moves up"},
      {8.1f, 2, 3, "one move right"},
      {11.1f, 2, 1, "two moves left"},
      {13.0f, 0, 1, "two moves down"},
  };
  for (const Stop& stop : stops) {
    RunUntil(stop.time);
    EXPECT_LT(GripFromHold(stop.row, stop.column), 0.02f) << "after " << stop.after;
  }
  EXPECT_TRUE(log.errors().empty()) << ::testing::PrintToString(log.errors());
}

// --- The binary -------------------------------------------------------------

ProcessResult WallClimbRun(const TestTempDir& tmp, std::vector<std::string> args) {
  args.insert(args.begin(), TOEHOLD_BINARY);
  for (const char* a : {"--headless", "--data-dir"}) args.push_back(a);
  args.push_back((tmp / "data").string());
  return RunProcess(tmp.path(), args, {"XDG_DATA_HOME", "DISPLAY", "WAYLAND_DISPLAY"},
                    {"XDG_DATA_HOME=" + (tmp / "xdg").string()});
}

TEST(WallClimbDemoBinary, PlaysTheDemoBuildWithTheStickScript) {
  TestTempDir tmp;
  const std::string logFile = (tmp / "run.log").string();
  const ProcessResult climbed = WallClimbRun(
      tmp, {"--build", kWallClimbDemoBuild, "--script", kWallClimbDemoScript, "--seconds", "13", "--log", logFile});
  ASSERT_EQ(climbed.exitCode, 0) << climbed.err;
  EXPECT_EQ(SummaryLine(climbed.out, "scene"), "0");
  EXPECT_EQ(SummaryLine(climbed.out, "input events"), "5/5");

  // Each move that found its hold, in the script's order.
  std::vector<std::string> moves;
  const std::string lines = ReadWholeFile(logFile);
  for (size_t at = 0, end; (end = lines.find('\n', at)) != std::string::npos; at = end + 1) {
    const std::string line = lines.substr(at, end - at);
    if (line.rfind("[info] Climbing ", 0) == 0) moves.push_back(line.substr(7));
  }
  EXPECT_EQ(moves, (std::vector<std::string>{"Climbing up", "Climbing up", "Climbing Right", "Climbing Left",
                                             "Climbing Left"}))
      << lines;

  const ProcessResult idle = WallClimbRun(tmp, {"--build", kWallClimbDemoBuild, "--seconds", "13"});
  ASSERT_EQ(idle.exitCode, 0) << idle.err;
  EXPECT_NE(SummaryLine(idle.out, "state hash"), SummaryLine(climbed.out, "state hash"))
      << "without the stick nobody moves";
}

struct WallClimbBuildCase {
  const char* name;
  const char* build;
  int exitCode;
  const char* says;
};
void PrintTo(const WallClimbBuildCase& c, std::ostream* os) {
  *os << c.name;
}

class WallClimbBuildFlag : public ::testing::TestWithParam<WallClimbBuildCase> {};

TEST_P(WallClimbBuildFlag, ABuildListOutsideTheAssetsOrMissingIsRefused) {
  const WallClimbBuildCase& c = GetParam();
  TestTempDir tmp;
  const ProcessResult r = WallClimbRun(tmp, {"--build", c.build, "--frames", "1"});
  EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
  EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  EXPECT_EQ(r.out.find("frames: "), std::string::npos) << "no summary after a refusal: " << r.out;
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, WallClimbBuildFlag,
    ::testing::Values(WallClimbBuildCase{"Escapes", "../build.json", 2,
                                         "--build: path '../build.json' leaves the assets directory"},
                      WallClimbBuildCase{"EscapesInside", "demos/../../x.json", 2, "leaves the assets directory"},
                      WallClimbBuildCase{"Absolute", "/etc/hosts", 2, "--build: path '/etc/hosts' is absolute"},
                      WallClimbBuildCase{"Missing", "demos/none.json", 1, "demos/none.json"},
                      WallClimbBuildCase{"NotABuildList", "demos/wallclimb/climb.json", 1,
                                         "demos/wallclimb/climb.json: expected an object with a \"scenes\" array"}),
    [](const ::testing::TestParamInfo<WallClimbBuildCase>& info) { return std::string(info.param.name); });

// --- On screen ----------------------------------------------------------------

// Where the climber's green shirt is in a screenshot: the mean of its pixels
// in pixels from the top left, and how many there are.
struct WallClimbShirt {
  float x = 0, y = 0;
  int pixels = 0;
};

bool WallClimbFindShirt(const std::filesystem::path& png, WallClimbShirt& shirt) {
  int width = 0, height = 0, channels = 0;
  unsigned char* data = stbi_load(png.c_str(), &width, &height, &channels, 3);
  if (!data) return false;
  double sumX = 0, sumY = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const unsigned char* p =
          data + (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3;
      // Green well above red: the shirt, not the yellowish grass or the grey wall.
      if (p[1] > p[0] + 70 && p[0] < 100) {
        sumX += x;
        sumY += y;
        ++shirt.pixels;
      }
    }
  stbi_image_free(data);
  if (shirt.pixels > 0) {
    shirt.x = static_cast<float>(sumX / shirt.pixels) / static_cast<float>(width);
    shirt.y = static_cast<float>(sumY / shirt.pixels) / static_cast<float>(height);
  }
  return true;
}

// After the first attach and after two moves up: the climber shows in the
// middle of the wall and has risen by two rows of holds on screen.
TEST(WallClimbDemoScreen, TheClimberRisesOnScreen) {
  const std::string xvfb = test::FindInPath("xvfb-run");
  if (xvfb.empty()) GTEST_SKIP() << "xvfb-run is not installed (scripts/setup installs it)";
  TestTempDir tmp;
  WallClimbShirt shirts[2];
  const int frames[2] = {200, 385};  // 3.3 s and 6.4 s
  for (int k = 0; k < 2; ++k) {
    const std::filesystem::path png = tmp / ("climb" + std::to_string(k) + ".png");
    const ProcessResult r =
        RunProcess(tmp.path(),
                   {xvfb, "-a", "-n", test::XvfbFirstServer(), "-s", "-screen 0 1080x1920x24", TOEHOLD_BINARY,
                    "--data-dir", (tmp / "data").string(), "--build", kWallClimbDemoBuild, "--script",
                    kWallClimbDemoScript, "--frames", std::to_string(frames[k]), "--screenshot", png.string()},
                   {"XDG_DATA_HOME"}, {"XDG_DATA_HOME=" + (tmp / "xdg").string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_TRUE(WallClimbFindShirt(png, shirts[k])) << png;
    ASSERT_GT(shirts[k].pixels, 500) << "no climber in shot " << k;
    EXPECT_NEAR(shirts[k].x, 0.5f, 0.05f) << "shot " << k << " is off the middle column";
  }
  // Two rows are 1.4 m; at the climber's depth the view is about 7.1 m tall.
  EXPECT_NEAR(shirts[0].y - shirts[1].y, 1.4f / 7.1f, 0.04f) << shirts[0].y << " to " << shirts[1].y;
}

}  // namespace
}  // namespace th::test
