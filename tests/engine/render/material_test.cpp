/*
 * Checks how materials are read from JSON under the assets root, kept in a cache, and drawn by
 * MeshRenderer. Material::Find hands out one shared object per name and answers a bad or missing
 * one with Material::Default() and a logged error, while FindOrNull returns null for a missing one
 * without logging. The root and the cache are shared by all tests, so the fixture gives each test
 * a temporary root and clears the cache at both ends. The renderer tests then show MaterialCopy
 * splitting a private material off the shared one.
 */
#include "platform/Material.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/render/MaterialLibrary.h"
#include "engine/services/LogCapture.h"
#include "platform/Assets.h"
#include "platform/GameObject.h"
#include "platform/MeshRenderer.h"
#include "support/TestTempDir.h"

namespace th {
namespace {

using test::TestTempDir;
using test::WriteWholeFile;

// An assets root of its own, with the material cache emptied around each test.
class MaterialAssetsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Saved before it is replaced, so that TearDown can put it back for whatever test runs next.
    previousRoot_ = Assets::Root();
    Assets::SetRoot(tmp.path().string());
    std::filesystem::create_directories(tmp / "materials");
    std::filesystem::create_directories(tmp / "textures");
    WriteWholeFile(tmp / "textures/belt.png", "not really a png; only existence is checked here");
    MaterialLibrary::Clear();
  }
  void TearDown() override {
    // Emptied so that no material loaded from the temporary root is still cached once that root is
    // gone.
    MaterialLibrary::Clear();
    Assets::SetRoot(previousRoot_);
  }
  // Call this before the first Find of the same name, because later ones may be answered from the
  // cache.
  void Write(const std::string& name, const std::string& json) {
    WriteWholeFile(tmp / ("materials/" + name + ".json"), json);
  }

  TestTempDir tmp;

 private:
  std::string previousRoot_;
};

TEST_F(MaterialAssetsTest, ReadsEveryField) {
  Write("belt", R"({"shader": "unlit", "color": "#ff800040", "texture": "textures/belt.png",
                    "textureProperty": "_AlbedoMap", "textureScale": [1, 4],
                    "floats": {"_Glow": 0.25}, "textureOffsets": {"_AlbedoMap": [0, 0.5]}})");
  Material& m = Material::Find("belt");
  EXPECT_EQ(m.name(), "belt");
  EXPECT_EQ(m.shader, ShaderKind::Unlit);
  EXPECT_FLOAT_EQ(m.color.r, 1);
  // The colour string holds red, green, blue and alpha as two hex digits each: 80 is 128 and 40 is
  // 64, both out of 255.
  EXPECT_NEAR(m.color.g, 128 / 255.0f, 1e-6f);
  EXPECT_NEAR(m.color.a, 64 / 255.0f, 1e-6f);
  EXPECT_EQ(m.texture, "textures/belt.png");
  EXPECT_EQ(m.textureProperty, "_AlbedoMap");
  EXPECT_EQ(m.textureScale, Vec2(1, 4));
  EXPECT_FLOAT_EQ(m.GetFloat("_Glow"), 0.25f);
  // The main offset is the one stored under _AlbedoMap, the name that textureProperty gives.
  EXPECT_EQ(m.mainTextureOffset(), Vec2(0, 0.5f));
  // Shared: the same material answers every time.
  EXPECT_EQ(&Material::Find("belt"), &m);
}

// json is the whole content of the file, and each string in mentions has to turn up somewhere in
// the logged errors.
struct BadMaterialCase {
  std::string name;
  std::string json;
  std::vector<std::string> mentions;
};
void PrintTo(const BadMaterialCase& p, std::ostream* os) {
  *os << p.name;
}

// MaterialAssetsTest already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class BadMaterialTest : public MaterialAssetsTest, public ::testing::WithParamInterface<BadMaterialCase> {};

TEST_P(BadMaterialTest, IsReportedWithItsFileAndFallsBackToTheDefault) {
  Write("broken", GetParam().json);
  LogCapture log;
  Material& m = Material::Find("broken");
  EXPECT_EQ(&m, &Material::Default());
  ASSERT_FALSE(log.errors().empty());
  // Joined into one string because a mention may be in any of the errors: a file with two problems
  // may be reported in one message or in two.
  const std::string all = [&] {
    std::string s;
    for (const std::string& e : log.errors()) s += e + "\n";
    return s;
  }();
  EXPECT_NE(all.find("broken.json"), std::string::npos) << all;
  for (const std::string& mention : GetParam().mentions) EXPECT_NE(all.find(mention), std::string::npos) << all;
  // Reported once, not on every draw.
  log.Clear();
  Material::Find("broken");
  EXPECT_TRUE(log.errors().empty());
}

// NotJson breaks off inside an array, while NotAnObject parses but has the wrong top level, so the
// two cover separate checks. For most other cases the expected mention is the offending key, value
// or path, which is what a person needs to find the mistake.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadMaterialTest,
    ::testing::Values(
        BadMaterialCase{"NotJson", "{\"color\": [1, 1", {"not valid JSON"}},
        BadMaterialCase{"NotAnObject", "[1, 2]", {"object"}},
        BadMaterialCase{"UnknownKey", R"({"colour": [1, 0, 0]})", {"colour"}},
        BadMaterialCase{"UnknownShader", R"({"shader": "toon"})", {"shader", "toon"}},
        BadMaterialCase{"ColourOutOfRange", R"({"color": [2, 0, 0]})", {"color"}},
        BadMaterialCase{"MissingTexture", R"({"texture": "textures/nope.png"})", {"nope.png"}},
        BadMaterialCase{"FloatNotANumber", R"({"floats": {"_Speed": "fast"}})", {"_Speed"}},
        BadMaterialCase{"OffsetWrongSize", R"({"textureOffsets": {"_AlbedoMap": [1]}})", {"_AlbedoMap"}},
        BadMaterialCase{"TwoProblemsBothNamed", R"({"shader": 3, "textureScale": "big"})", {"shader", "textureScale"}}),
    [](const auto& info) { return info.param.name; });

TEST_F(MaterialAssetsTest, MissingAndUnsafeNames) {
  LogCapture log;
  // Asking this way is not an error, and the quiet miss must not keep Find from reporting the same
  // name two lines down.
  EXPECT_EQ(Material::FindOrNull("nowhere"), nullptr);
  EXPECT_TRUE(log.errors().empty());
  EXPECT_EQ(&Material::Find("nowhere"), &Material::Default());
  EXPECT_TRUE(log.ContainsError("nowhere"));
  log.Clear();
  // The name becomes part of a path under materials, so one containing .. would lead out of that
  // folder. It is refused with an error that shows the dots.
  EXPECT_EQ(&Material::Find("../secrets"), &Material::Default());
  EXPECT_TRUE(log.ContainsError(".."));
  EXPECT_EQ(&Material::Find(""), &Material::Default());
  // Renderers ask every frame: each bad name is reported once.
  log.Clear();
  Material::Find("nowhere");
  Material::Find("../secrets");
  EXPECT_TRUE(log.errors().empty());
}

TEST_F(MaterialAssetsTest, ANewAssetsRootHasItsOwnMaterials) {
  Write("wall", R"({"color": [1, 0, 0]})");
  EXPECT_EQ(Material::Find("wall").color, (Color{1, 0, 0, 1}));
  TestTempDir other;
  std::filesystem::create_directories(other / "materials");
  WriteWholeFile(other / "materials/wall.json", R"({"color": [0, 0, 1]})");
  // The cache is not cleared here: changing the root must be enough to keep the red wall of the
  // first root from answering for the second.
  Assets::SetRoot(other.path().string());
  EXPECT_EQ(Material::Find("wall").color, (Color{0, 0, 1, 1}));
  Assets::SetRoot(tmp.path().string());
  EXPECT_EQ(Material::Find("wall").color, (Color{1, 0, 0, 1}));
}

TEST_F(MaterialAssetsTest, PerRendererCopiesLeaveTheSharedMaterialAlone) {
  Write("frame", R"({"color": [0.2, 0.2, 0.2]})");
  Write("belt", R"({"textureProperty": "_AlbedoMap"})");
  World world;
  auto make = [&](const char* name) {
    auto* r = world.CreateObject(name).AddComponent<MeshRenderer>();
    // Entries are addressed by index. Two of them share a name, so a copy has to belong to an
    // entry and not to a material name.
    r->materials = {"frame", "frame", "belt"};
    return r;
  };
  MeshRenderer& a = *make("conveyor A");
  MeshRenderer& b = *make("conveyor B");
  Material& shared = Material::Find("belt");

  // The first call makes the copy and keeps it for entry 2; from then on DrawnMaterial(2) of this
  // renderer returns it in place of the shared material.
  Material* mine = a.MaterialCopy(2);
  ASSERT_NE(mine, nullptr);
  EXPECT_NE(mine, &shared);
  EXPECT_EQ(mine, a.MaterialCopy(2));  // one copy per entry
  mine->SetTextureOffset("_AlbedoMap", {0, 0.75f});
  EXPECT_EQ(&a.DrawnMaterial(2), mine);
  EXPECT_EQ(a.DrawnMaterial(2).mainTextureOffset(), Vec2(0, 0.75f));
  EXPECT_EQ(shared.mainTextureOffset(), Vec2(0, 0));
  EXPECT_EQ(&b.DrawnMaterial(2), &shared);
  EXPECT_FALSE(a.HasMaterialCopy(0));

  // Later changes to the shared material reach B but not A's copy.
  shared.SetFloat("_Speed", 3);
  EXPECT_FLOAT_EQ(b.DrawnMaterial(2).GetFloat("_Speed"), 3);
  EXPECT_FALSE(a.DrawnMaterial(2).HasFloat("_Speed"));

  // Valid entries are 0 to 2, so 3 is past the end and gives null.
  EXPECT_EQ(a.MaterialCopy(3), nullptr);
}

TEST_F(MaterialAssetsTest, ARendererWithoutMaterialsDrawsACopyableDefault) {
  World world;
  MeshRenderer& r = *world.CreateObject("box").AddComponent<MeshRenderer>();
  // The empty list still counts as one entry, so there is something to draw and to copy.
  EXPECT_EQ(r.materialCount(), 1u);
  EXPECT_EQ(&r.DrawnMaterial(0), &Material::Default());
  // material() gives this renderer its own copy to write to. Without that the red would land in
  // Material::Default(), which is also the fallback for names that cannot be loaded.
  r.material().color = Color{1, 0, 0, 1};
  EXPECT_EQ(Material::Default().color, Color{});
  EXPECT_EQ(r.DrawnMaterial(0).color, (Color{1, 0, 0, 1}));
}

TEST(MeshRendererTest, UnknownMeshIsReportedAndDrawnAsABox) {
  World world;
  GameObject& obj = world.CreateObject("rock");
  LogCapture log;
  world.BeginCreationBatch();
  auto* r = obj.AddComponent<MeshRenderer>();
  // The name is set inside the batch and the errors are looked for only after the batch has ended.
  // They must name both the mesh and the object, so that the entry can be found.
  r->mesh = "teapot";
  world.EndCreationBatch();
  EXPECT_TRUE(log.ContainsError("teapot"));
  EXPECT_TRUE(log.ContainsError("rock"));
  EXPECT_EQ(r->primitive(), PrimitiveMesh::Box);
}

}  // namespace
}  // namespace th
