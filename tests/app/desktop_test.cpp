// Runs the real toehold binary as a desktop game: under xvfb-run for
// screenshots, and without a display for the headless fallback.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <stb_image.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/TestTempDir.h"
#include "engine/World.h"
#include "platform/Camera.h"
#include "platform/GameObject.h"
#include "platform/Transform.h"
#include "platform/UI.h"

extern char** environ;

namespace th {
namespace {

using test::ReadWholeFile;
using test::TestTempDir;
using test::WriteWholeFile;

struct DesktopResult {
  int exitCode = -1;
  std::string out, err;
};

std::string DesktopFindInPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "";
  for (size_t at = 0; at <= dirs.size();) {
    const size_t end = std::min(dirs.find(':', at), dirs.size());
    const std::filesystem::path candidate = std::filesystem::path(dirs.substr(at, end - at)) / program;
    if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
    at = end + 1;
  }
  return {};
}

// Runs `argv` with the environment minus the variables named in `unset`,
// with saves and XDG data inside `tmp`.
DesktopResult DesktopSpawn(const TestTempDir& tmp, std::vector<std::string> args,
                           const std::vector<std::string>& unset) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string_view var(*e);
    bool drop = var.rfind("XDG_DATA_HOME=", 0) == 0;
    for (const std::string& name : unset) drop = drop || var.rfind(name + "=", 0) == 0;
    if (!drop) env.emplace_back(*e);
  }
  env.push_back("XDG_DATA_HOME=" + (tmp / "xdg").string());
  std::vector<char*> argv, envp;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  const std::string outPath = (tmp / "stdout.txt").string(), errPath = (tmp / "stderr.txt").string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  DesktopResult result;
  const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    ADD_FAILURE() << "cannot start " << argv[0];
    return result;
  }
  int status = 0;
  waitpid(pid, &status, 0);
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.out = ReadWholeFile(outPath);
  result.err = ReadWholeFile(errPath);
  return result;
}

struct DesktopImage {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;
  // (x, y) in screen pixels with the origin bottom left, as the game counts them.
  Vec3 At(int x, int y) const {
    const size_t i = (static_cast<size_t>(height - 1 - y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3;
    return Vec3(rgb[i], rgb[i + 1], rgb[i + 2]) / 255.0f;
  }
};

bool DesktopLoadPng(const std::filesystem::path& file, DesktopImage& image) {
  int channels = 0;
  stbi_set_flip_vertically_on_load(0);
  unsigned char* data = stbi_load(file.c_str(), &image.width, &image.height, &channels, 3);
  if (!data) return false;
  image.rgb.assign(data, data + static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 3);
  stbi_image_free(data);
  return true;
}

// A scene with a grey wall, three flat unlit markers of pure colours at
// known points and a blue UI panel, without fog so the colours stay exact.
void DesktopWriteFixture(const std::filesystem::path& dir) {
  std::filesystem::create_directories(dir / "scenes");
  std::filesystem::create_directories(dir / "materials");
  WriteWholeFile(dir / "build.json", R"({"scenes": ["scenes/markers.json"]})");
  WriteWholeFile(dir / "materials/wall.json", R"({"shader": "lit", "color": [0.6, 0.6, 0.6]})");
  for (const char* c : {"red", "green", "yellow"}) {
    const std::string colour = std::string(c) == "red"     ? "[1, 0, 0]"
                               : std::string(c) == "green" ? "[0, 1, 0]"
                                                           : "[1, 1, 0]";
    WriteWholeFile(dir / ("materials/" + std::string(c) + ".json"), R"({"shader": "unlit", "color": )" + colour + "}");
  }
  WriteWholeFile(dir / "scenes/markers.json", R"({"objects": [
    {"id": "cam", "name": "Main Camera", "tag": "MainCamera", "transform": {"position": [0, 1, -10], "rotation": [5, 10, 0]},
     "components": [{"type": "Camera", "fields": {"fieldOfView": 60, "backgroundColor": [0.1, 0.1, 0.1]}}]},
    {"id": "env", "name": "Settings", "components": [{"type": "RenderSettings", "fields": {"fog": false}}]},
    {"id": "wall", "name": "Wall", "transform": {"position": [0, 0, 4], "scale": [30, 40, 1]},
     "components": [{"type": "MeshRenderer", "fields": {"materials": ["wall"]}}]},
    {"id": "a", "name": "Red", "transform": {"position": [-0.5, 3, 0], "scale": [0.5, 0.5, 1]},
     "components": [{"type": "MeshRenderer", "fields": {"mesh": "quad", "materials": ["red"]}}]},
    {"id": "b", "name": "Green", "transform": {"position": [2.2, -3, 1], "scale": [0.5, 0.5, 1]},
     "components": [{"type": "MeshRenderer", "fields": {"mesh": "quad", "materials": ["green"]}}]},
    {"id": "c", "name": "Yellow", "transform": {"position": [1, 4, 3], "scale": [0.6, 0.6, 0.6]},
     "components": [{"type": "MeshRenderer", "fields": {"mesh": "sphere", "materials": ["yellow"]}}]},
    {"id": "canvas", "name": "Canvas", "components": [{"type": "Canvas"}]},
    {"id": "panel", "name": "Panel", "parent": "canvas",
     "components": [{"type": "RectTransform", "fields": {"anchorMin": [0.5, 0.1], "anchorMax": [0.5, 0.1], "sizeDelta": [400, 120]}},
                    {"type": "Image", "fields": {"color": [0, 0, 1, 1]}}]}
  ]})");
}

class DesktopScreenshotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    xvfb_ = DesktopFindInPath("xvfb-run");
    if (xvfb_.empty()) GTEST_SKIP() << "xvfb-run is not installed (scripts/setup installs it)";
  }
  DesktopResult Shoot(const std::vector<std::string>& gameArgs, const std::filesystem::path& png) {
    std::vector<std::string> args = {xvfb_,
                                     "-a",
                                     "-s",
                                     "-screen 0 1080x1920x24",
                                     TOEHOLD_BINARY,
                                     "--data-dir",
                                     (tmp / "data").string(),
                                     "--screenshot",
                                     png.string()};
    args.insert(args.end(), gameArgs.begin(), gameArgs.end());
    return DesktopSpawn(tmp, args, {});
  }
  TestTempDir tmp;
  std::string xvfb_;
};

TEST_F(DesktopScreenshotTest, SceneZeroOfTheBuildRendersAWindowSizedPicture) {
  const DesktopResult r = Shoot({"--frames", "30"}, tmp / "scene0.png");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  DesktopImage image;
  ASSERT_TRUE(DesktopLoadPng(tmp / "scene0.png", image)) << r.err;
  EXPECT_EQ(image.width, 540);
  EXPECT_EQ(image.height, 960);
}

// Where the camera's own math puts a point, the renderer drew it: the tap
// the thrower turns into a ray and the picture the player sees agree.
TEST_F(DesktopScreenshotTest, MarkersAppearWhereTheCameraProjectsThem) {
  DesktopWriteFixture(tmp / "assets");
  const DesktopResult r = Shoot({"--assets", (tmp / "assets").string(), "--frames", "3"}, tmp / "markers.png");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  DesktopImage image;
  ASSERT_TRUE(DesktopLoadPng(tmp / "markers.png", image)) << r.err;
  ASSERT_GT(image.width, 0);

  // Not blank: the luminance varies across the picture.
  double sum = 0, sumSq = 0;
  const size_t n = static_cast<size_t>(image.width) * static_cast<size_t>(image.height);
  for (size_t i = 0; i < n; ++i) {
    const double l = (image.rgb[i * 3] + image.rgb[i * 3 + 1] + image.rgb[i * 3 + 2]) / (3.0 * 255.0);
    sum += l;
    sumSq += l * l;
  }
  const double mean = sum / static_cast<double>(n);
  EXPECT_GT(sumSq / static_cast<double>(n) - mean * mean, 0.001);

  World world;
  world.SetScreenSize(image.width, image.height);
  GameObject& camObj = world.CreateObject("cam");
  camObj.transform().setPosition({0, 1, -10});
  camObj.transform().setEulerAngles({5, 10, 0});
  Camera& camera = *camObj.AddComponent<Camera>();
  camera.fieldOfView = 60;
  struct Marker {
    const char* name;
    Vec3 world;
    Vec3 colour;
  };
  for (const Marker& m : {Marker{"red", {-0.5f, 3, 0}, {1, 0, 0}}, Marker{"green", {2.2f, -3, 1}, {0, 1, 0}},
                          Marker{"yellow", {1, 4, 3}, {1, 1, 0}}}) {
    const Vec3 s = camera.WorldToScreenPoint(m.world);
    const int x = static_cast<int>(std::lround(s.x)), y = static_cast<int>(std::lround(s.y));
    ASSERT_TRUE(x > 3 && y > 3 && x < image.width - 4 && y < image.height - 4) << m.name << " off screen";
    // The marker's middle and a few pixels around it carry its colour.
    for (Vec2 d : {Vec2(0, 0), Vec2(3, 0), Vec2(-3, 0), Vec2(0, 3), Vec2(0, -3)}) {
      const Vec3 got = image.At(x + static_cast<int>(d.x), y + static_cast<int>(d.y));
      EXPECT_LT(glm::distance(got, m.colour), 0.05f)
          << m.name << " at " << x + d.x << "," << y + d.y << " reads " << got.r << " " << got.g << " " << got.b;
    }
  }
  // The blue panel sits a tenth of the screen above the bottom, in the middle.
  const Vec3 panel = image.At(image.width / 2, image.height / 10);
  EXPECT_LT(glm::distance(panel, Vec3(0, 0, 1)), 0.05f);
  const float half = 200 * UI::CanvasScale(image.width, image.height);
  const Vec3 beside = image.At(static_cast<int>(image.width / 2 + half + 6), image.height / 10);
  EXPECT_GT(glm::distance(beside, Vec3(0, 0, 1)), 0.3f);
}

TEST_F(DesktopScreenshotTest, AScreenshotThatCannotBeWrittenFails) {
  DesktopWriteFixture(tmp / "assets");
  const DesktopResult r = Shoot({"--assets", (tmp / "assets").string(), "--frames", "2"}, tmp / "no/such/dir/shot.png");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("shot.png"), std::string::npos) << r.err;
}

TEST(DesktopFallbackTest, WithoutADisplayItSaysSoAndRunsHeadless) {
  TestTempDir tmp;
  const DesktopResult r = DesktopSpawn(tmp, {TOEHOLD_BINARY, "--data-dir", (tmp / "data").string(), "--frames", "12"},
                                       {"DISPLAY", "WAYLAND_DISPLAY"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.err.find("no display"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("headless"), std::string::npos) << r.err;
  EXPECT_NE(r.out.find("frames: 12"), std::string::npos) << r.out;
}

TEST(DesktopFallbackTest, AScreenshotWithoutADisplayIsAnError) {
  TestTempDir tmp;
  const DesktopResult r = DesktopSpawn(tmp,
                                       {TOEHOLD_BINARY, "--data-dir", (tmp / "data").string(), "--screenshot",
                                        (tmp / "shot.png").string(), "--frames", "5"},
                                       {"DISPLAY", "WAYLAND_DISPLAY"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("--screenshot needs a display"), std::string::npos) << r.err;
  EXPECT_FALSE(std::filesystem::exists(tmp / "shot.png"));
}

}  // namespace
}  // namespace th
