// Runs the real toehold binary as a desktop game: under xvfb-run for
// screenshots, and without a display for the headless fallback.
#include <gtest/gtest.h>
#include <stb_image.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "platform/Camera.h"
#include "platform/GameObject.h"
#include "platform/Transform.h"
#include "platform/UI.h"
#include "support/ProcessRun.h"
#include "support/TestTempDir.h"

namespace th {
namespace {

using test::ReadWholeFile;
using test::TestTempDir;
using test::WriteWholeFile;

using DesktopResult = test::ProcessResult;

// Runs `args` without the variables named in `unset`, with saves and XDG
// data inside `tmp`.
DesktopResult DesktopSpawn(const TestTempDir& tmp, const std::vector<std::string>& args,
                           std::vector<std::string> unset) {
  unset.push_back("XDG_DATA_HOME");
  return test::RunProcess(tmp.path(), args, unset, {"XDG_DATA_HOME=" + (tmp / "xdg").string()});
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
    xvfb_ = test::FindInPath("xvfb-run");
    if (xvfb_.empty()) GTEST_SKIP() << "xvfb-run is not installed (scripts/setup installs it)";
  }
  DesktopResult Shoot(const std::vector<std::string>& gameArgs, const std::filesystem::path& png) {
    std::vector<std::string> args = {xvfb_,
                                     "-a",
                                     "-n",
                                     test::XvfbFirstServer(),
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

// The window flags: xvfb's screen is 1080 x 1920, the window 540 x 960.
TEST_F(DesktopScreenshotTest, FullscreenFillsTheScreenAndWindowedDoesNot) {
  const struct {
    const char* flag;
    int width, height;
  } cases[] = {{"--fullscreen", 1080, 1920}, {"--windowed", 540, 960}};
  for (const auto& c : cases) {
    const std::filesystem::path png = tmp / (std::string(c.flag + 2) + ".png");
    const DesktopResult r = Shoot({c.flag, "--frames", "3"}, png);
    ASSERT_EQ(r.exitCode, 0) << c.flag << ": " << r.err;
    DesktopImage image;
    ASSERT_TRUE(DesktopLoadPng(png, image)) << c.flag;
    EXPECT_EQ(image.width, c.width) << c.flag;
    EXPECT_EQ(image.height, c.height) << c.flag;
  }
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

// Mean colour over the pixels [x0, x1) x [y0, y1), origin bottom left.
Vec3 DesktopMean(const DesktopImage& image, int x0, int y0, int x1, int y1) {
  Vec3 sum(0);
  int n = 0;
  for (int y = std::max(y0, 0); y < std::min(y1, image.height); ++y)
    for (int x = std::max(x0, 0); x < std::min(x1, image.width); ++x, ++n) sum += image.At(x, y);
  return n ? sum / static_cast<float>(n) : sum;
}

// Pixels of [x0, x1) x [y0, y1) for which `pick` holds.
template <class Pick>
int DesktopCount(const DesktopImage& image, int x0, int y0, int x1, int y1, Pick pick) {
  int n = 0;
  for (int y = std::max(y0, 0); y < std::min(y1, image.height); ++y)
    for (int x = std::max(x0, 0); x < std::min(x1, image.width); ++x) n += pick(image.At(x, y)) ? 1 : 0;
  return n;
}

// Buttons in their three looks and labels with markup, on a dark screen.
void DesktopWriteUiFixture(const std::filesystem::path& dir) {
  std::filesystem::create_directories(dir / "scenes");
  WriteWholeFile(dir / "build.json", R"({"scenes": ["scenes/ui.json"]})");
  auto button = [](const char* id, const char* parent, float ax, float ay) {
    return std::string(R"({"id": ")") + id + R"(", "name": ")" + id + R"(", "parent": ")" + parent +
           R"(", "components": [{"type": "RectTransform", "fields": {"anchorMin": [)" + std::to_string(ax) + ", " +
           std::to_string(ay) + R"(], "anchorMax": [)" + std::to_string(ax) + ", " + std::to_string(ay) +
           R"(], "sizeDelta": [300, 200]}}, {"type": "Image", "fields": {"color": [1, 0.5, 0, 1]}}, {"type": "Button"}]})";
  };
  auto label = [](const char* id, float ay, const char* text) {
    return std::string(R"({"id": ")") + id + R"(", "name": ")" + id +
           R"(", "parent": "canvas", "components": [{"type": "RectTransform", "fields": {"anchorMin": [0.75, )" +
           std::to_string(ay) + R"(], "anchorMax": [0.75, )" + std::to_string(ay) +
           R"(], "sizeDelta": [440, 160]}}, {"type": "Text", "fields": {"text": ")" + text +
           R"(", "fontSize": 120, "color": [1, 1, 1, 1], "richText": true}}]})";
  };
  WriteWholeFile(dir / "scenes/ui.json", std::string(R"({"objects": [
    {"id": "cam", "name": "Main Camera", "tag": "MainCamera", "transform": {"position": [0, 0, -10]},
     "components": [{"type": "Camera", "fields": {"backgroundColor": [0.1, 0.1, 0.1]}}]},
    {"id": "canvas", "name": "Canvas", "components": [{"type": "Canvas"}]},
    {"id": "locked", "name": "Locked", "parent": "canvas",
     "components": [{"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
                    {"type": "CanvasGroup", "fields": {"interactable": false}}]},
    )") + button("normal", "canvas", 0.25f, 0.75f) +
                                             ",\n" + button("disabled", "locked", 0.75f, 0.75f) + ",\n" +
                                             button("held", "canvas", 0.25f, 0.4f) + ",\n" +
                                             label("green", 0.45f, "<color=#00ff00>MMM</color>") + ",\n" +
                                             label("plain", 0.25f, "MMM") + ",\n" + label("bold", 0.1f, "<b>MMM</b>") +
                                             "\n]}");
  // The pointer held on the third button from the first frame on.
  WriteWholeFile(dir / "held.json", R"({"events": [{"time": 0, "hold": [270, 768], "duration": 5}]})");
}

// A button's image shows its state, and labels draw their markup: colours
// replace the label's own, bold is heavier than the regular face.
TEST_F(DesktopScreenshotTest, ButtonStatesAndRichTextShowOnScreen) {
  DesktopWriteUiFixture(tmp / "assets");
  const DesktopResult r =
      Shoot({"--assets", (tmp / "assets").string(), "--script", (tmp / "assets/held.json").string(), "--frames", "20"},
            tmp / "ui.png");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  DesktopImage image;
  ASSERT_TRUE(DesktopLoadPng(tmp / "ui.png", image)) << r.err;
  ASSERT_EQ(image.width, 540);
  ASSERT_EQ(image.height, 960);
  // 540 x 960 is the reference screen at half size.
  struct Look {
    const char* what;
    int x, y;
    Vec3 colour;
  };
  const Vec3 background(0.1f), pressed(0.78f, 0.39f, 0);
  for (const Look& l : {Look{"normal", 135, 720, Vec3(1, 0.5f, 0)},
                        Look{"not clickable: darker, half transparent", 405, 720, (background + pressed) * 0.5f},
                        Look{"pressed", 135, 384, pressed}}) {
    const Vec3 got = DesktopMean(image, l.x - 10, l.y - 10, l.x + 10, l.y + 10);
    EXPECT_LT(glm::distance(got, l.colour), 0.04f) << l.what << ": " << got.r << " " << got.g << " " << got.b
                                                   << ", want " << l.colour.r << " " << l.colour.g << " " << l.colour.b;
  }

  auto green = [](Vec3 c) { return c.g > 0.5f && c.r < 0.3f && c.b < 0.3f; };
  auto white = [](Vec3 c) { return c.r > 0.7f && c.g > 0.7f && c.b > 0.7f; };
  auto lit = [](Vec3 c) { return c.r + c.g + c.b > 1.5f; };
  // Label rects: 220 x 80 pixels around their anchors.
  EXPECT_GT(DesktopCount(image, 295, 392, 515, 472, green), 400);
  EXPECT_EQ(DesktopCount(image, 295, 392, 515, 472, white), 0) << "the markup colour replaces the label's white";
  const int plain = DesktopCount(image, 295, 200, 515, 280, lit);
  const int bold = DesktopCount(image, 295, 56, 515, 136, lit);
  EXPECT_GT(plain, 400);
  EXPECT_GT(bold, plain * 115 / 100) << "bold " << bold << " against regular " << plain;
}

// Pixels, origin bottom left.
struct DesktopRect {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  int X(float f) const { return static_cast<int>(x0 + (x1 - x0) * f); }
  int Y(float f) const { return static_cast<int>(y0 + (y1 - y0) * f); }
};

Vec3 DesktopHexColour(const std::string& hex) {
  const auto byte = [&](size_t i) {
    return static_cast<float>(std::stoi(hex.substr(1 + i * 2, 2), nullptr, 16)) / 255;
  };
  return Vec3(byte(0), byte(1), byte(2));
}

// Where an element of the game's UI prefab lies in a window of `w` x `h`:
// one whose parent is a full-screen panel right under the canvas, which is
// how the start panel is built.
::testing::AssertionResult DesktopPrefabRect(const nlohmann::json& prefab, const std::string& id, int w, int h,
                                             DesktopRect& out) {
  const nlohmann::json* element = nullptr;
  std::map<std::string, const nlohmann::json*> byId;
  for (const nlohmann::json& o : prefab["objects"]) byId[o.value("id", "")] = &o;
  if (!byId.count(id)) return ::testing::AssertionFailure() << id << " is not in the UI prefab";
  element = byId[id];
  auto rectOf = [](const nlohmann::json& o) -> const nlohmann::json* {
    for (const nlohmann::json& c : o["components"])
      if (c["type"] == "RectTransform") return &c["fields"];
    return nullptr;
  };
  const nlohmann::json* parent = byId[element->value("parent", "")];
  const nlohmann::json* panel = parent ? rectOf(*parent) : nullptr;
  if (!panel || (*panel)["anchorMin"] != nlohmann::json({0, 0}) || (*panel)["anchorMax"] != nlohmann::json({1, 1}) ||
      (*panel)["sizeDelta"] != nlohmann::json({0, 0}) || !byId.count(parent->value("parent", "")))
    return ::testing::AssertionFailure() << id << "'s parent is not a full-screen panel under the canvas";
  const nlohmann::json& f = *rectOf(*element);
  const float scale = UI::CanvasScale(w, h);
  const Vec2 screen(static_cast<float>(w), static_cast<float>(h));
  const Vec2 lo = Vec2(f["anchorMin"][0], f["anchorMin"][1]) * screen;
  const Vec2 hi = Vec2(f["anchorMax"][0], f["anchorMax"][1]) * screen;
  const Vec2 pivot(f["pivot"][0], f["pivot"][1]);
  const Vec2 size = (hi - lo) + Vec2(f["sizeDelta"][0], f["sizeDelta"][1]) * scale;
  const Vec2 at = lo + (hi - lo) * pivot + Vec2(f["anchoredPosition"][0], f["anchoredPosition"][1]) * scale;
  out = {at.x - size.x * pivot.x, at.y - size.y * pivot.y, at.x + size.x * (1 - pivot.x),
         at.y + size.y * (1 - pivot.y)};
  return ::testing::AssertionSuccess();
}

Vec3 DesktopPrefabImageColour(const nlohmann::json& prefab, const std::string& id) {
  for (const nlohmann::json& o : prefab["objects"])
    if (o.value("id", "") == id)
      for (const nlohmann::json& c : o["components"])
        if (c["type"] == "Image") return DesktopHexColour(c["fields"]["color"]);
  return Vec3(-1);
}

// The real game from scene 0: the start panel shows over the level, and
// once tapped it is gone and the level shows where it was.
TEST_F(DesktopScreenshotTest, TheGameStartsOnItsStartPanel) {
  const nlohmann::json prefab =
      nlohmann::json::parse(ReadWholeFile(std::string(TOEHOLD_ASSETS_DIR) + "/prefabs/ui.json"));
  DesktopRect button, title;
  ASSERT_TRUE(DesktopPrefabRect(prefab, "StartButton", 540, 960, button));
  ASSERT_TRUE(DesktopPrefabRect(prefab, "Title", 540, 960, title));
  const Vec3 orange = DesktopPrefabImageColour(prefab, "StartButton");

  const DesktopResult shown = Shoot({"--frames", "60"}, tmp / "start.png");
  ASSERT_EQ(shown.exitCode, 0) << shown.err;
  DesktopImage start;
  ASSERT_TRUE(DesktopLoadPng(tmp / "start.png", start));
  ASSERT_EQ(start.width, 540);
  // Not blank: the picture varies.
  const Vec3 mean = DesktopMean(start, 0, 0, start.width, start.height);
  EXPECT_GT(DesktopCount(start, 0, 0, start.width, start.height, [&](Vec3 c) { return glm::distance(c, mean) > 0.2f; }),
            start.width * start.height / 20);
  // The button in its colour at both ends (the label is in the middle), the title in white.
  for (float f : {0.06f, 0.94f}) {
    const Vec3 got = DesktopMean(start, button.X(f) - 3, button.Y(0.5f) - 3, button.X(f) + 3, button.Y(0.5f) + 3);
    EXPECT_LT(glm::distance(got, orange), 0.06f)
        << "start button at " << f << ": " << got.r << " " << got.g << " " << got.b;
  }
  EXPECT_GT(DesktopCount(start, title.X(0), title.Y(0), title.X(1), title.Y(1),
                         [](Vec3 c) { return c.r > 0.9f && c.g > 0.9f && c.b > 0.9f; }),
            300);

  // Tapped (in the 1080 x 1920 pixels of scripts), the panel fades away.
  WriteWholeFile(tmp / "start-tap.json", R"({"events": [{"time": 1.0, "tap": [540, 520]}]})");
  const DesktopResult played =
      Shoot({"--frames", "150", "--script", (tmp / "start-tap.json").string()}, tmp / "played.png");
  ASSERT_EQ(played.exitCode, 0) << played.err;
  DesktopImage after;
  ASSERT_TRUE(DesktopLoadPng(tmp / "played.png", after));
  float difference = 0;
  for (int y = button.Y(0); y < button.Y(1); ++y)
    for (int x = button.X(0); x < button.X(1); ++x) difference += glm::distance(start.At(x, y), after.At(x, y));
  difference /= (button.x1 - button.x0) * (button.y1 - button.y0);
  EXPECT_GT(difference, 0.2f) << "the start button's place looks the same with the panel gone";
  for (float f : {0.06f, 0.94f}) {
    const Vec3 got = DesktopMean(after, button.X(f) - 3, button.Y(0.5f) - 3, button.X(f) + 3, button.Y(0.5f) + 3);
    EXPECT_GT(glm::distance(got, orange), 0.15f) << "the start button still shows at " << f;
  }
}

// Level 1's winning taps end on the end panel: the win banner, not the loss
// one, and the continue button, where the layout puts them.
TEST_F(DesktopScreenshotTest, WinningLevel1ShowsTheEndPanel) {
  const nlohmann::json prefab =
      nlohmann::json::parse(ReadWholeFile(std::string(TOEHOLD_ASSETS_DIR) + "/prefabs/ui.json"));
  DesktopRect banner, next;
  ASSERT_TRUE(DesktopPrefabRect(prefab, "WinIcon", 540, 960, banner));
  ASSERT_TRUE(DesktopPrefabRect(prefab, "WinContinue", 540, 960, next));
  const Vec3 win = DesktopPrefabImageColour(prefab, "WinIcon");
  const Vec3 lose = DesktopPrefabImageColour(prefab, "LoseIcon");
  const Vec3 orange = DesktopPrefabImageColour(prefab, "WinContinue");

  const std::string script = std::string(TOEHOLD_ASSETS_DIR) + "/scripts/level1-win.json";
  const DesktopResult r = Shoot({"--frames", "1060", "--script", script}, tmp / "end.png");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  DesktopImage end;
  ASSERT_TRUE(DesktopLoadPng(tmp / "end.png", end));
  // Both ends of each, clear of their labels.
  for (float f : {0.06f, 0.94f}) {
    const Vec3 got = DesktopMean(end, banner.X(f) - 3, banner.Y(0.5f) - 3, banner.X(f) + 3, banner.Y(0.5f) + 3);
    EXPECT_LT(glm::distance(got, win), 0.06f) << "banner at " << f << ": " << got.r << " " << got.g << " " << got.b;
    EXPECT_GT(glm::distance(got, lose), 0.3f) << "the loss banner shows at " << f;
    const Vec3 button = DesktopMean(end, next.X(f) - 3, next.Y(0.5f) - 3, next.X(f) + 3, next.Y(0.5f) + 3);
    EXPECT_LT(glm::distance(button, orange), 0.06f) << "continue at " << f;
  }
}

// With gold (the G shortcut), the shop opens on SKINS, the third skin is
// chosen and bought: its lock badge leaves its tile and the save has it.
TEST_F(DesktopScreenshotTest, TheShopSellsASkinOnScreen) {
  const nlohmann::json prefab =
      nlohmann::json::parse(ReadWholeFile(std::string(TOEHOLD_ASSETS_DIR) + "/prefabs/ui.json"));
  const Vec3 lockColour = DesktopPrefabImageColour(prefab, "Item2Lock");
  // Script pixels, origin bottom left: SKINS, the third tile, BUY.
  const int tileX = 840, tileY = 920;
  WriteWholeFile(tmp / "shop.json", R"({"events": [{"time": 0.5, "key": "G"}, {"time": 1.0, "tap": [200, 220]},
      {"time": 2.0, "tap": [)" + std::to_string(tileX) +
                                        ", " + std::to_string(tileY) + R"(]}, {"time": 2.6, "tap": [540, 200]}]})");
  DesktopImage chosen, bought;
  for (auto [frames, image] : {std::pair{"150", &chosen}, std::pair{"200", &bought}}) {
    std::filesystem::remove_all(tmp / "data");
    const std::filesystem::path png = tmp / (std::string("shop-") + frames + ".png");
    const DesktopResult r = Shoot({"--frames", frames, "--script", (tmp / "shop.json").string()}, png);
    ASSERT_EQ(r.exitCode, 0) << frames << ": " << r.err;
    ASSERT_TRUE(DesktopLoadPng(png, *image)) << frames;
  }
  const int cx = tileX / 2, cy = tileY / 2;  // the window is half the script's screen
  auto lockPixels = [&](const DesktopImage& image) {
    return DesktopCount(image, cx - 70, cy - 70, cx + 70, cy + 70,
                        [&](Vec3 c) { return glm::distance(c, lockColour) < 0.08f; });
  };
  EXPECT_GT(lockPixels(chosen), 300) << "the tile had no lock before the purchase";
  EXPECT_LT(lockPixels(bought), 20) << "the lock is still on the bought skin";
  const nlohmann::json prefs = nlohmann::json::parse(ReadWholeFile(tmp / "data" / "prefs.json"));
  EXPECT_EQ(prefs["ints"].value("ItemStatus2", 0), 1) << prefs.dump();
  EXPECT_EQ(prefs["ints"].value("CurrentItemIndex", -1), 2) << prefs.dump();
}

// A tap on the wall of level 1 throws a handhold to the point under it: the
// camera's ray through the tap and the picture agree. The same run without
// the tap is the control; what differs near the tap is the handhold.
TEST_F(DesktopScreenshotTest, AThrownHandholdLandsWhereTheTapWas) {
  // Script pixels (1080 x 1920, origin bottom left): the start button, then,
  // once the camera has settled on the climber, bare wall right of it. The
  // throw takes 0.6 s; the picture is from just after it lands, before the
  // climber moves.
  const int tapX = 800, tapY = 1020;
  WriteWholeFile(tmp / "control.json", R"({"events": [{"time": 1.0, "tap": [540, 520]}]})");
  WriteWholeFile(tmp / "throw.json", R"({"events": [{"time": 1.0, "tap": [540, 520]}, {"time": 4.0, "tap": [)" +
                                         std::to_string(tapX) + ", " + std::to_string(tapY) + "]}]}");
  DesktopImage control, thrown;
  for (auto [script, image] : {std::pair{"control", &control}, std::pair{"throw", &thrown}}) {
    const std::filesystem::path png = tmp / (std::string(script) + ".png");
    const DesktopResult r =
        Shoot({"--frames", "281", "--script", (tmp / (std::string(script) + ".json")).string()}, png);
    ASSERT_EQ(r.exitCode, 0) << script << ": " << r.err;
    ASSERT_TRUE(DesktopLoadPng(png, *image)) << script;
    ASSERT_EQ(image->width, 540);
    ASSERT_EQ(image->height, 960);
  }
  auto changed = [&](int x, int y) { return glm::distance(control.At(x, y), thrown.At(x, y)) > 0.14f; };
  // The premise: the view has not moved, so the wall at the left edge is the same in both.
  int moved = 0;
  for (int y = 100; y < 860; ++y)
    for (int x = 4; x < 40; ++x) moved += changed(x, y) ? 1 : 0;
  ASSERT_EQ(moved, 0) << "the camera moved before the picture; the check needs a still view";

  const int cx = tapX / 2, cy = tapY / 2;  // the window is half the script's screen
  int minX = cx, maxX = cx, minY = cy, maxY = cy, count = 0;
  for (int y = cy - 60; y <= cy + 60; ++y)
    for (int x = cx - 60; x <= cx + 60; ++x)
      if (changed(x, y)) {
        minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
        ++count;
      }
  ASSERT_GT(count, 200) << "no handhold near the tap";
  EXPECT_LT(maxX - minX, 100);
  EXPECT_LT(maxY - minY, 100);
  EXPECT_NEAR((minX + maxX) * 0.5f, cx, 3.0f);
  EXPECT_NEAR((minY + maxY) * 0.5f, cy, 3.0f);
}

// F1 from the frame's input opens the debug overlay at the top left and a
// second press closes it; everywhere else the picture is the game's.
TEST_F(DesktopScreenshotTest, F1OpensAndClosesTheDebugOverlay) {
  DesktopWriteFixture(tmp / "assets");
  struct Case {
    const char* name;
    const char* events;
    bool overlay;
  };
  const Case cases[] = {
      {"no key", "[]", false},
      {"F1", R"([{"time": 0.1, "key": "F1"}])", true},
      {"F1 twice", R"([{"time": 0.1, "key": "F1"}, {"time": 0.3, "key": "F1"}])", false},
  };
  std::vector<DesktopImage> shots;
  for (const Case& c : cases) {
    const std::filesystem::path script = tmp / (std::string(c.name) + ".json");
    WriteWholeFile(script, std::string(R"({"events": )") + c.events + "}");
    const std::filesystem::path png = tmp / (std::string(c.name) + ".png");
    const DesktopResult r =
        Shoot({"--assets", (tmp / "assets").string(), "--frames", "40", "--script", script.string()}, png);
    ASSERT_EQ(r.exitCode, 0) << c.name << ": " << r.err;
    shots.emplace_back();
    ASSERT_TRUE(DesktopLoadPng(png, shots.back())) << c.name;
  }
  const DesktopImage& control = shots[0];
  auto differing = [&](const DesktopImage& shot, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += glm::distance(shot.At(x, y), control.At(x, y)) > 0.1f ? 1 : 0;
    return n;
  };
  // The overlay's corner: 20 to 220 pixels across, 20 to 80 down from the top.
  const int x0 = 20, x1 = 220, y0 = control.height - 80, y1 = control.height - 20;
  const int corner = (x1 - x0) * (y1 - y0);
  for (size_t i = 1; i < shots.size(); ++i) {
    const Case& c = cases[i];
    const int changed = differing(shots[i], x0, y0, x1, y1);
    if (c.overlay)
      EXPECT_GT(changed, corner / 4) << c.name << ": no overlay at the top left";
    else
      EXPECT_EQ(changed, 0) << c.name << ": the top left differs from the run without the key";
    EXPECT_EQ(differing(shots[i], 0, 0, control.width, control.height / 2), 0)
        << c.name << ": the game's picture changed";
  }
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
