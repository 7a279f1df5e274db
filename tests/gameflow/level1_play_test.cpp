// Level 1 of the shipped build played in this process with its win script:
// what the headless summary cannot show — the route taken, the top trigger,
// the end panel and its reward count-up, and the fall after a death.
#include <gtest/gtest.h>

#include <string>

#include "climber/Climber.h"
#include "engine/files/JsonSceneSource.h"
#include "engine/files/ScriptedInput.h"
#include "engine/services/LogCapture.h"
#include "gameflow/Data.h"
#include "gameflow/GameManager.h"
#include "platform/Assets.h"
#include "platform/Puppet.h"
#include "platform/RectTransform.h"
#include "platform/Scene.h"
#include "platform/Text.h"
#include "support/UiFixture.h"
#include "throwing/ThrowerController.h"
#include "ui/FixedFormat.h"

namespace TavloGames {
namespace {

class Level1PlayTest : public th::test::UiFixture {
 protected:
  Level1PlayTest() : build(TOEHOLD_ASSETS_DIR), oldAssets_(th::Assets::Root()) {
    th::Assets::SetRoot(TOEHOLD_ASSETS_DIR);
    EXPECT_TRUE(build.LoadBuildList());
    world.SetSceneSource(&build);
    std::string error;
    EXPECT_TRUE(script.LoadFile(std::string(TOEHOLD_ASSETS_DIR) + "/scripts/level1-win.json", error)) << error;
    world.SetInputSource(&script);
  }
  ~Level1PlayTest() override { th::Assets::SetRoot(oldAssets_); }

  float Now() { return world.time().unscaledSinceStart; }
  bool Ended() { return ThrowerController::Started && !GameManager::IsGamePlaying; }
  // Frames until the level has ended or `seconds` have passed since the start.
  void RunUntilEndedOr(float seconds) {
    while (!Ended() && Now() < seconds) Frames(1);
  }
  std::string Label(const char* name) {
    th::GameObject* obj = th::Scene::FindObject(name);
    th::Text* text = obj ? obj->GetComponent<th::Text>() : nullptr;
    return text ? text->text : "<no label " + std::string(name) + ">";
  }
  bool Shown(const char* name) {
    th::GameObject* obj = th::Scene::FindObject(name);
    return obj && obj->activeInHierarchy();
  }
  // Leaves the script for a tap on a button's centre.
  void TapButton(const char* name) {
    th::GameObject* obj = th::Scene::FindObject(name);
    ASSERT_NE(obj, nullptr) << name;
    world.SetInputSource(&taps);
    TapAndFrame(obj->GetComponent<th::RectTransform>()->ScreenRect().center());
  }

  th::JsonSceneSource build;
  th::ScriptedInput script;
  std::string oldAssets_;
};

TEST_F(Level1PlayTest, WinScriptClimbsEveryHandholdCountsTheRewardAndContinues) {
  th::LogCapture log;
  ASSERT_TRUE(world.LoadSceneNow(0));
  RunUntilEndedOr(25);
  ASSERT_TRUE(Ended()) << "no end within 25 s";
  EXPECT_EQ(Data::Level(), 2) << "the level ended with a loss";

  // Each wall tap put one handhold on the wall and the climber took them all.
  ThrowerController* thrower = ThrowerController::Instance.get();
  ASSERT_NE(thrower, nullptr);
  EXPECT_EQ(thrower->totalThrowedItemCount, int(script.eventCount()) - 1);
  EXPECT_TRUE(thrower->ThrowableItems.empty());
  // The climb-out went through the top trigger, which stops the climber.
  Climber* climber = th::Scene::FindFirst<Climber>();
  ASSERT_NE(climber, nullptr);
  EXPECT_FALSE(climber->IsJumpable);
  EXPECT_FALSE(climber->IsDead);

  const float reward = Data::Gold() - 1;
  EXPECT_TRUE(reward == 50 || reward == 51) << reward;
  Frames(180);  // the end panel fades in while the reward counts up
  EXPECT_TRUE(Shown("WinIcon"));
  EXPECT_FALSE(Shown("LoseIcon"));
  EXPECT_TRUE(Shown("WinContinue"));
  const std::string counted = Label("RewardText");
  ASSERT_EQ(counted.rfind('+', 0), 0u) << counted;
  EXPECT_NEAR(std::stof(counted.substr(1)), reward, reward * 0.011f) << counted;
  EXPECT_EQ(Label("GoldLabel"), FormatFixed(Data::Gold(), 0));

  const th::ObjectRef oldManager(&GameManager::Instance->gameObject());
  TapButton("WinContinue");
  EXPECT_FALSE(oldManager) << "continue did not reload the level";
  // Level 2 if the build has one; past the last level, level 1 again.
  const int next = world.SceneCount() > 2 ? 2 : 1;
  EXPECT_EQ(world.ActiveSceneIndex(), next);
  EXPECT_EQ(Data::Level(), next);
  EXPECT_EQ(Data::LevelShow(), 2);
  EXPECT_EQ(log.errors(), std::vector<std::string>{});
}

TEST_F(Level1PlayTest, DeathMidClimbFallsToTheGroundAndLosesOneSecondLater) {
  ASSERT_TRUE(world.LoadSceneNow(0));
  RunUntilEndedOr(6.6f);  // four handholds up
  ASSERT_FALSE(Ended());
  Climber* climber = th::Scene::FindFirst<Climber>();
  ASSERT_NE(climber, nullptr);
  ASSERT_GT(climber->transform().position().y, 3.5f);

  climber->Die();
  const float diedAt = Now();
  RunUntilEndedOr(diedAt + 3);
  ASSERT_TRUE(Ended());
  EXPECT_NEAR(Now() - diedAt, 1.0f, 1.5f / 60);
  EXPECT_EQ(Data::Level(), 1);
  EXPECT_EQ(Data::LevelShow(), 1);
  EXPECT_FLOAT_EQ(Data::Gold(), 1);

  Frames(180);
  th::Puppet* ragdoll = th::Scene::FindFirst<th::Puppet>();
  ASSERT_NE(ragdoll, nullptr);
  EXPECT_EQ(ragdoll->state(), th::PuppetState::Dead);
  // Down on the ground in front of the wall, not through it.
  const th::Vec3 hips = ragdoll->root().position();
  EXPECT_LT(hips.y, 1.0f);
  EXPECT_GT(hips.y, -0.2f);
  EXPECT_LT(hips.z, 0.0f);
  EXPECT_TRUE(Shown("LoseIcon"));
  EXPECT_TRUE(Shown("LoseContinue"));
  EXPECT_EQ(Label("RewardText"), "+0");

  TapButton("LoseContinue");
  EXPECT_EQ(world.ActiveSceneIndex(), 1);
  ASSERT_NE(th::Scene::FindFirst<Climber>(), nullptr);
  EXPECT_FALSE(th::Scene::FindFirst<Climber>()->IsDead);
}

}  // namespace
}  // namespace TavloGames
