/*
 * Writes small level files into a temporary folder, loads them and checks that each prop's fields
 * arrive and take effect. Loading has two stages: PrepareFile reads the file and gives back a
 * build function, or an empty one if the data is rejected, and only that function puts objects
 * into the world. The tests then look props up by object name and run frames to see them work
 * together, or search the log for the name of a bad field.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/files/JsonSceneSource.h"
#include "platform/Button.h"
#include "platform/RichText.h"
#include "platform/Scene.h"
#include "props/FPSCounter.h"
#include "props/PropsFixture.h"
#include "props/rotate.h"
#include "support/TestTempDir.h"

namespace th::test {
namespace {

using TavloGames::FPSCounter;
using TavloGames::PoolType;
using TavloGames::SomePool;
using TavloGames::SomePoolTestAccess;
using TavloGames::Stopper;

// Props as a level file sets them up.
class PropLevelDataTest : public PropsFixture {
 protected:
  void Write(const std::string& path, const std::string& text) {
    std::filesystem::create_directories((dir.path() / path).parent_path());
    WriteWholeFile(dir.path() / path, text);
  }
  // False means that the build function was never run, so a rejected file has added nothing to the
  // world. The reasons for it are left in the log, which the tests read.
  bool Load(const std::string& path) {
    auto build = source.PrepareFile(path);
    if (!build) return false;
    build(world);
    return true;
  }
  template <class T>
  T* Find(const char* name) {
    // Gives null both for an unknown name and for an object that lacks the component.
    GameObject* obj = Scene::FindObject(name);
    return obj ? obj->GetComponent<T>() : nullptr;
  }

  TestTempDir dir;
  // Built from dir, so it must stay declared after it: members are initialised in the order of
  // declaration.
  JsonSceneSource source{dir.path()};
};

TEST_F(PropLevelDataTest, EveryPropReadsItsFields) {
  Write("prefabs/coin.json", R"({"objects": [{"id": "coin", "name": "Coin"}]})");
  // Objects refer to each other by id, not by name, and "label#rich" picks a component by its own
  // id on the object "label". The numbers differ from what the props would do by themselves;
  // XSpeed 0, for one, must replace the default of 2.
  Write("scenes/props.json", R"({"objects": [
    {"id": "pool", "name": "Pool", "components": [{"type": "SomePool", "fields": {
      "PooledObject": "prefab:prefabs/coin.json", "Count": 2, "CreateType": "Start", "CreateNewIfNull": false}}]},
    {"id": "take", "name": "Take", "components": [{"type": "Button", "fields": {
      "onClick": [{"target": "pool", "op": "GetPoolObject", "arg": true}]}}]},
    {"id": "fx", "name": "Sparks", "components": [
      {"type": "ParticleSystem", "fields": {"duration": 3}},
      {"type": "Stopper", "fields": {"StopOn": 0.25, "AlphaAfterTime": 2, "AlphaAnimTime": 0.5}}]},
    {"id": "clouds", "name": "Clouds", "components": [{"type": "CloudsVolume", "fields": {
      "volumeSamples": 12, "volumeSize": 90, "quadMesh": "quad", "cloudsMaterial": "cloud"}}]},
    {"id": "lead", "name": "Lead", "transform": {"position": [1, 0, 0]}},
    {"id": "follower", "name": "Follower", "transform": {"position": [1, 5, 0]},
     "components": [{"type": "PathMover", "fields": {"target": "lead"}}]},
    {"id": "spin", "name": "Spinner", "components": [{"type": "rotate", "fields": {
      "XSpeed": 0, "YSpeed": 1.5, "ZSpeed": -4}}]},
    {"id": "label", "name": "Label", "components": [{"type": "RichText", "id": "rich"}]},
    {"id": "fps", "name": "FPS", "components": [{"type": "FPSCounter", "fields": {
      "DontDestroy": false, "useTmp": true, "_tmp": "label#rich"}}]}
  ]})");
  ASSERT_TRUE(Load("scenes/props.json")) << testing::PrintToString(log.lines());
  // The pool's type is Start, so its two copies appear only in this frame.
  Frames(1);

  SomePool* pool = Find<SomePool>("Pool");
  ASSERT_NE(pool, nullptr);
  EXPECT_EQ(pool->Count, 2);
  EXPECT_EQ(pool->CreateType, PoolType::Start);
  EXPECT_FALSE(pool->CreateNewIfNull);
  ASSERT_EQ(SomePoolTestAccess::PooledObjects(*pool).size(), 2u);
  // Taken before the click, because the click removes this reference from the store and the test
  // still needs the object.
  GameObject* first = SomePoolTestAccess::PooledObjects(*pool).front().get();
  Find<Button>("Take")->onClick.Invoke();
  EXPECT_TRUE(first->activeSelf()) << "the button took the oldest object out, active";
  EXPECT_EQ(SomePoolTestAccess::PooledObjects(*pool).size(), 1u);

  Stopper* stopper = Find<Stopper>("Sparks");
  ASSERT_NE(stopper, nullptr);
  EXPECT_FLOAT_EQ(stopper->StopOn, 0.25f);
  EXPECT_FLOAT_EQ(stopper->AlphaAfterTime, 2);
  EXPECT_FLOAT_EQ(stopper->AlphaAnimTime, 0.5f);

  CloudsVolume* clouds = Find<CloudsVolume>("Clouds");
  ASSERT_NE(clouds, nullptr);
  EXPECT_EQ(clouds->volumeSamples, 12);
  EXPECT_FLOAT_EQ(clouds->volumeSize, 90);
  EXPECT_EQ(clouds->quadMesh, "quad");
  EXPECT_EQ(clouds->cloudsMaterial, "cloud");

  // Lead starts at y 0 and the follower at y 5, so the offset is 5 and a lift of 2 brings the
  // follower to 7.
  Scene::FindObject("Lead")->transform().Translate({0, 2, 0});
  Frames(1);
  EXPECT_NEAR(Scene::FindObject("Follower")->transform().position().y, 7, 1e-5f);

  rotate* spinner = Find<rotate>("Spinner");
  ASSERT_NE(spinner, nullptr);
  EXPECT_EQ(Vec3(spinner->XSpeed, spinner->YSpeed, spinner->ZSpeed), Vec3(0, 1.5f, -4));

  FPSCounter* fps = Find<FPSCounter>("FPS");
  ASSERT_NE(fps, nullptr);
  EXPECT_FALSE(fps->DontDestroy);
  // The label sits on another object, so the counter can only have it through the reference in the
  // file.
  EXPECT_EQ(fps->_tmp.get(), Find<RichText>("Label"));
  world.Frame(0.25f);
  EXPECT_EQ(Find<RichText>("Label")->text, "FPS 4");
}

TEST_F(PropLevelDataTest, TheFieldsThatMustBeGivenAreNamedWhenMissing) {
  struct Case {
    const char* component;
    const char* field;
  };
  for (Case c :
       {Case{"CloudsVolume", "quadMesh"}, Case{"CloudsVolume", "cloudsMaterial"}, Case{"PathMover", "target"}}) {
    SCOPED_TRACE(testing::Message() << c.component << "." << c.field);
    // Without this, a field name logged in an earlier pass could satisfy the search in a later
    // one.
    log.Clear();
    // Every field of the component except the one under test.
    std::string fields;
    // For "quadMesh" only the material is written, and the other way round. PathMover skips this
    // and gets an empty field list, since its target is the one under test.
    if (std::string(c.component) == "CloudsVolume") {
      fields = std::string(c.field) == "quadMesh" ? R"("cloudsMaterial": "cloud")" : R"("quadMesh": "quad")";
    }
    Write("scenes/missing.json", std::string(R"({"objects": [{"id": "a", "components": [{"type": ")") + c.component +
                                     R"(", "fields": {)" + fields + "}}]}]}");
    EXPECT_FALSE(Load("scenes/missing.json"));
    bool named = false;
    for (const std::string& e : log.errors()) named = named || e.find(c.field) != std::string::npos;
    EXPECT_TRUE(named) << testing::PrintToString(log.errors());
  }
}

TEST_F(PropLevelDataTest, AnUnknownPoolTypeIsRejected) {
  Write("scenes/badpool.json", R"({"objects": [{"id": "p", "components": [{"type": "SomePool", "fields": {
    "CreateType": "OnSunday"}}]}]})");
  // The error has to come from PrepareFile: Load returns false only when there is nothing to
  // build.
  EXPECT_FALSE(Load("scenes/badpool.json"));
  bool named = false;
  for (const std::string& e : log.errors()) named = named || e.find("CreateType") != std::string::npos;
  EXPECT_TRUE(named) << testing::PrintToString(log.errors());
  EXPECT_EQ(Scene::FindObject("p"), nullptr);
}

}  // namespace
}  // namespace th::test
