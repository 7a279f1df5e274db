/*
 * Checks how a saved skin number becomes the template that is thrown, how a block shows one of its
 * models, and how level files load. The catalogue tests run on the full throwing fixture: they
 * write the number to the store, ask the catalogue for its template and in some cases tap the wall
 * to see what is really thrown. The block and loader tests need no thrower, so they register the
 * game types and make a world of their own. Expected failures are checked through captured log
 * errors.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "engine/files/JsonSceneSource.h"
#include "engine/services/LogCapture.h"
#include "platform/KeyValueStore.h"
#include "support/TestTempDir.h"
#include "throwing/Block.h"
#include "throwing/ThrowingFixture.h"

namespace TavloGames::test {
namespace {

class CatalogueTest : public ThrowingFixture {};

// The fixture's store starts empty in each test, so no skin has been saved here and the index
// falls back to 0.
TEST_F(CatalogueTest, FreshInstallThrowsSkinZero) {
  ASSERT_NE(catalogue, nullptr);
  EXPECT_EQ(ItemPrefabGetter::GetCurrentItem(), 0);
  EXPECT_EQ(catalogue->GetPrefab(), catalogue->ItemPrefab[0].get());
  EXPECT_EQ(catalogue->startLineMaterial, "start_line");
}

// The index is changed after the fixture has finished its setup, which shows that the catalogue
// reads the store at the time of the throw. The tap aims at the wall's front face: the box is
// centred at z 0.5 and is 1 deep, so the face lies at z 0.
TEST_F(CatalogueTest, NextThrowUsesTheSkinTheShopSaved) {
  ASSERT_NE(catalogue, nullptr);
  th::Store().SetInt("CurrentItemIndex", 3);
  EXPECT_EQ(ItemPrefabGetter::GetCurrentItem(), 3);
  EXPECT_EQ(catalogue->GetPrefab(), catalogue->ItemPrefab[3].get());
  ThrowableItem* item = TapAt({1, 3, 0});
  ASSERT_NE(item, nullptr);
  ASSERT_NE(item->GetData(), nullptr);
  EXPECT_EQ(item->GetData()->gameObject().name(), "Purple Hexagon");
  EXPECT_TRUE(item->GetData()->gameObject().activeSelf());
}

TEST_F(CatalogueTest, SavedSkinOutsideTheCatalogueThrowsSkinZeroAndSaysWhy) {
  ASSERT_NE(catalogue, nullptr);
  // With six skins the valid indexes are 0 to 5, so 6 is the first one past the end, and -2 covers
  // the negative side.
  for (int bad : {6, 99, -2}) {
    SCOPED_TRACE(bad);
    th::Store().SetInt("CurrentItemIndex", bad);
    // A new capture for each value means an error logged for an earlier one cannot satisfy the
    // check.
    th::LogCapture log;
    EXPECT_EQ(catalogue->GetPrefab(), catalogue->ItemPrefab[0].get());
    EXPECT_TRUE(log.ContainsError("CurrentItemIndex " + std::to_string(bad) + " is outside the 6 skins"));
  }
  // The store still holds -2 from the last pass of the loop, so this throw takes the fallback too,
  // and its error names -2.
  th::LogCapture log;
  ThrowableItem* item = TapAt({1, 3, 0});
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->GetData()->gameObject().name(), "Orange Ball");
  EXPECT_TRUE(item->GetData()->gameObject().activeSelf());
  EXPECT_TRUE(log.ContainsError("CurrentItemIndex -2 is outside the 6 skins"));
}

TEST_F(CatalogueTest, EmptyCatalogueGivesNoTemplate) {
  ASSERT_NE(catalogue, nullptr);
  catalogue->ItemPrefab.clear();
  th::LogCapture log;
  EXPECT_EQ(catalogue->GetPrefab(), nullptr);
  EXPECT_TRUE(log.ContainsError("ItemPrefab is empty"));
}

// ---- Block ----

std::vector<th::ObjectRef>& ThrowBlocksField(Block& block) {
  // Reaches the vector through the type registry by its registered name. The cast is unchecked, so
  // the field must really be a vector of ObjectRef.
  const th::FieldInfo* f = block.type()->FindField("Blocks");
  return *static_cast<std::vector<th::ObjectRef>*>(f->address(block));
}

// Block numbers count from 1: 2 picks the second model, Crate, and 0 shows none. With three
// models, 4 is out of range, so it also hides them all but logs an error. `models` and the block's
// own list are filled in the same order, so positions in shown() match the block's numbers.
TEST(ThrowBlockTest, ShowsTheModelItsNumberPicks) {
  TavloGames::RegisterGameTypes();
  th::World world;
  th::GameObject& obj = world.CreateObject("Block");
  Block* block = obj.AddComponent<Block>();
  std::vector<th::GameObject*> models;
  for (const char* name : {"Rock", "Crate", "Ledge"}) {
    models.push_back(&world.CreateObject(name, &obj.transform()));
    ThrowBlocksField(*block).emplace_back(models.back());
  }
  auto shown = [&] {
    std::vector<bool> out;
    for (th::GameObject* m : models) out.push_back(m->activeSelf());
    return out;
  };
  block->blockType = 2;
  ASSERT_TRUE(block->Call("BlockChanged"));
  EXPECT_EQ(shown(), (std::vector<bool>{false, true, false}));
  // Crate is still showing from the step before, so this also proves that a change hides the
  // previous model.
  block->blockType = 0;
  block->Call("BlockChanged");
  EXPECT_EQ(shown(), (std::vector<bool>{false, false, false}));
  block->blockType = 4;
  th::LogCapture log;
  block->Call("BlockChanged");
  EXPECT_EQ(shown(), (std::vector<bool>{false, false, false}));
  EXPECT_TRUE(log.ContainsError("blockType 4 is outside its 3 models"));
}

// ---- level data ----

TEST(ThrowLevelDataTest, ShippedThrowingFilesLoadCleanly) {
  TavloGames::RegisterGameTypes();
  th::World world;
  th::JsonSceneSource source(TOEHOLD_ASSETS_DIR);
  th::LogCapture log;
  for (const char* file : {"prefabs/handhold.json", "prefabs/handhold_skin1.json", "prefabs/handhold_skin2.json",
                           "prefabs/handhold_skin3.json", "prefabs/handhold_skin4.json", "prefabs/handhold_skin5.json",
                           "prefabs/endpoint.json", "prefabs/thrower.json"}) {
    EXPECT_TRUE(source.PrepareFile(file)) << file;
  }
  // The streamed part is evaluated only when the check fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(log.errors().empty()) << log.errors().front();
}

// One broken scene: its JSON text and the error text the loader must log for it.
struct ThrowBadDataCase {
  const char* name;
  const char* scene;
  const char* message;
};
// Test names and failure messages show the case by its name.
void PrintTo(const ThrowBadDataCase& c, std::ostream* os) {
  *os << c.name;
}

class ThrowBadDataTest : public ::testing::TestWithParam<ThrowBadDataCase> {};

// Writes the case's JSON into a temporary folder that stands in for the assets root, because
// PrepareFile takes a path relative to that root. The load must fail already at this stage, before
// anything is built into the world.
TEST_P(ThrowBadDataTest, LoaderNamesTheObjectAndTheField) {
  TavloGames::RegisterGameTypes();
  th::test::TestTempDir dir;
  std::filesystem::create_directories(dir / "scenes");
  th::test::WriteWholeFile(dir / "scenes/bad.json", GetParam().scene);
  th::World world;
  th::JsonSceneSource source(dir.path());
  th::LogCapture log;
  EXPECT_FALSE(source.PrepareFile("scenes/bad.json"));
  // Here the check can fail with nothing logged at all, so front() needs the guard.
  EXPECT_TRUE(log.ContainsError(GetParam().message)) << (log.errors().empty() ? "" : log.errors().front());
}

// The first two cases separate a required field that is left out from one that is present but
// null, since each has its own message. In both, the other three anchors are filled in, so just
// one field is at fault. The last two leave out a component's fields altogether. The case name
// becomes part of the test name, so it may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Throwing, ThrowBadDataTest,
    ::testing::Values(
        ThrowBadDataCase{"HandholdMissingAnAnchor", R"({"objects": [
          {"id": "hold", "components": [{"type": "ThrowableItem", "fields": {"Items": ["v0"]}}]},
          {"id": "v0", "parent": "hold", "components": [{"type": "ThrowableItemData",
            "fields": {"LeftHand": "a", "RightHand": "a", "FarLeftHand": "a"}}]},
          {"id": "a", "parent": "v0"}]})",
                         "object 'v0' (\"v0\"): component ThrowableItemData: field 'FarRightHand': required field is "
                         "not set"},
        ThrowBadDataCase{"AnchorSetToNull", R"({"objects": [
          {"id": "end", "components": [{"type": "ThrowableItemData",
            "fields": {"LeftHand": null, "RightHand": "end", "FarLeftHand": "end", "FarRightHand": "end"}}]}]})",
                         "field 'LeftHand': required reference is null"},
        ThrowBadDataCase{"CatalogueWithoutTemplates",
                         R"({"objects": [{"id": "cat", "components": [{"type": "ItemPrefabGetter"}]}]})",
                         "object 'cat' (\"cat\"): component ItemPrefabGetter: field 'ItemPrefab': required field is "
                         "not set"},
        ThrowBadDataCase{"ThrowerWithoutSpawnPoint",
                         R"({"objects": [{"id": "thrower", "components": [{"type": "ThrowerController"}]}]})",
                         "field 'ThrowableItemSpawnPosition': required field is not set"}),
    [](const ::testing::TestParamInfo<ThrowBadDataCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace TavloGames::test
