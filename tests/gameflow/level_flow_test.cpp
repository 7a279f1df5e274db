// The shipped build, played through its UI: scene 0 hands over to the saved
// level, the start button starts it, the end panel's continue reloads.
#include <gtest/gtest.h>

#include "engine/files/JsonSceneSource.h"
#include "engine/services/LogCapture.h"
#include "gameflow/Data.h"
#include "gameflow/GameManager.h"
#include "platform/Assets.h"
#include "platform/Button.h"
#include "platform/RectTransform.h"
#include "platform/Scene.h"
#include "support/UiFixture.h"
#include "throwing/ThrowerController.h"
#include "ui/UIManager.h"

namespace TavloGames {
namespace {

class LevelFlowTest : public th::test::UiFixture {
 protected:
  LevelFlowTest() : build(TOEHOLD_ASSETS_DIR), oldAssets_(th::Assets::Root()) {
    // The levels' animators and materials are read from the shipped assets.
    th::Assets::SetRoot(TOEHOLD_ASSETS_DIR);
    EXPECT_TRUE(build.LoadBuildList());
    world.SetSceneSource(&build);
  }
  ~LevelFlowTest() override { th::Assets::SetRoot(oldAssets_); }
  // The centre of a button found by its object's name, in screen pixels.
  th::Vec2 Centre(const char* name) {
    th::GameObject* obj = th::Scene::FindObject(name);
    EXPECT_NE(obj, nullptr) << name;
    return obj ? obj->GetComponent<th::RectTransform>()->ScreenRect().center() : th::Vec2{};
  }
  // Like Scene::FindObject, but inactive objects count too.
  th::GameObject* FindAny(const std::string& name) {
    for (th::GameObject* root : world.Roots()) {
      std::vector<th::GameObject*> stack{root};
      while (!stack.empty()) {
        th::GameObject* o = stack.back();
        stack.pop_back();
        if (o->name() == name) return o;
        for (th::Transform* c : o->transform().children()) stack.push_back(&c->gameObject());
      }
    }
    ADD_FAILURE() << "no object " << name;
    return nullptr;
  }
  bool Shown(const char* name) {
    th::GameObject* o = FindAny(name);
    return o && o->activeInHierarchy();
  }
  th::JsonSceneSource build;
  std::string oldAssets_;
};

TEST_F(LevelFlowTest, EveryShippedSceneLoadsWithoutErrors) {
  th::LogCapture log;
  for (int i = 0; i < world.SceneCount(); ++i) {
    SCOPED_TRACE(build.ScenePath(i));
    EXPECT_TRUE(world.LoadSceneNow(i));
  }
  EXPECT_EQ(log.errors(), std::vector<std::string>{});
}

TEST_F(LevelFlowTest, StartWinAndContinueThroughTheUI) {
  th::LogCapture log;
  ASSERT_TRUE(world.LoadSceneNow(0));
  Frames(2);  // the loader's start-up step loads the saved level
  ASSERT_EQ(world.ActiveSceneIndex(), 1);
  ASSERT_NE(GameManager::Instance.get(), nullptr);
  ASSERT_NE(UIManager::Instance.get(), nullptr);

  Frames(40);  // the start panel has faded in
  TapAndFrame(Centre("StartButton"));
  EXPECT_TRUE(ThrowerController::Started);
  ASSERT_FALSE(analytics.events.empty());
  EXPECT_EQ(analytics.events.back().status, th::ProgressionStatus::Start);

  GameManager::Instance->GameEnded(true);
  EXPECT_EQ(Data::Level(), 2);
  Frames(40);
  EXPECT_TRUE(Shown("WinContinue"));
  EXPECT_FALSE(Shown("LoseContinue"));
  th::ObjectRef oldManager(&GameManager::Instance->gameObject());
  TapAndFrame(Centre("WinContinue"));
  // Winning level 1 goes on to level 2.
  EXPECT_FALSE(oldManager);
  EXPECT_EQ(world.ActiveSceneIndex(), 2);
  EXPECT_EQ(Data::Level(), 2);
  EXPECT_EQ(Data::LevelShow(), 2);
  EXPECT_EQ(log.errors(), std::vector<std::string>{});
}

TEST_F(LevelFlowTest, LossAndRetry) {
  ASSERT_TRUE(world.LoadSceneNow(0));
  Frames(42);
  TapAndFrame(Centre("StartButton"));
  GameManager::Instance->GameEnded(false);
  Frames(40);
  EXPECT_TRUE(Shown("LoseContinue"));
  TapAndFrame(Centre("LoseContinue"));
  EXPECT_EQ(world.ActiveSceneIndex(), 1);
  EXPECT_EQ(Data::Level(), 1);
  EXPECT_EQ(Data::LevelShow(), 1);
}

TEST_F(LevelFlowTest, ShopBuysASkinWithGold) {
  ASSERT_TRUE(world.LoadSceneNow(0));
  Frames(42);
  store.SetFloat("Gold", 150);
  TapAndFrame(Centre("SkinButton"));
  EXPECT_TRUE(GameManager::IsGamePaused);
  Frames(40);
  TapAndFrame(Centre("Item1"));
  ASSERT_TRUE(Shown("BuyButton"));
  TapAndFrame(Centre("BuyButton"));
  EXPECT_FLOAT_EQ(Data::Gold(), 50.0f);
  EXPECT_EQ(store.GetInt("CurrentItemIndex"), 1);
  EXPECT_EQ(store.GetInt("ItemStatus1"), 1);
  TapAndFrame(Centre("CloseButton"));
  Frames(40);
  EXPECT_FALSE(GameManager::IsGamePaused);
  EXPECT_EQ(th::Scene::FindObject("GoldLabel")->GetComponent<th::Text>()->text, "50");
}

}  // namespace
}  // namespace TavloGames
