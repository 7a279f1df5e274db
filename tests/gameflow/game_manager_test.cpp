/*
 * Drives a GameManager through start, end, continue and destruction, and checks what each step
 * does to saved data, events, haptics and analytics. Game state such as IsGamePlaying and the
 * event lists is static, so tests that end the game repeatedly must set the flag again themselves.
 * The fixture's listeners record each event, which lets a test check both how often it fired and
 * with what value.
 */
#include <gtest/gtest.h>

#include <climits>

#include "gameflow/Data.h"
#include "gameflow/GameManager.h"
#include "platform/Scene.h"
#include "platform/Time.h"
#include "support/GameFixture.h"
#include "throwing/ThrowerController.h"

namespace TavloGames {
namespace {

using th::HapticPreset;
using th::ProgressionStatus;

// Scripted key presses for the gold shortcut.
class KeyScript : public th::InputSource {
 public:
  void Poll(float, th::InputState& state) override {
    if (pressG) state.keysDown.set(static_cast<size_t>(th::Key::G));
    // One press lasts a single poll, so the shortcut cannot fire again in the next frame.
    pressG = false;
  }
  bool pressG = false;
};

class GameManagerTest : public th::test::GameFixture {
 protected:
  // The manager comes first because creating one leaves OnGameEnded without listeners; any added
  // earlier would be lost.
  void SetUp() override {
    manager = world.CreateObject("GameManager").AddComponent<GameManager>();
    GameManager::OnGoldAdded->Add([this](float g) { goldAdded.push_back(g); });
    GameManager::OnGameEnded->Add([this](bool w) { ended.push_back(w); });
    GameManager::OnGameStarted->Add([this] { ++started; });
    Frames(1);
  }
  GameManager* manager = nullptr;
  std::vector<float> goldAdded;
  std::vector<bool> ended;
  int started = 0;
};

TEST_F(GameManagerTest, CreationSetsFlagsAndFrameRate) {
  EXPECT_EQ(GameManager::Instance.get(), manager);
  EXPECT_TRUE(GameManager::IsGamePlaying);
  EXPECT_FALSE(GameManager::IsGamePaused);
  EXPECT_EQ(th::Time::TargetFrameRate(), 60);
}

TEST_F(GameManagerTest, LossPaysNothingAndKeepsLevel) {
  manager->GameEnded(false);
  EXPECT_EQ(Data::Level(), 1);
  EXPECT_EQ(Data::LevelShow(), 1);
  EXPECT_FLOAT_EQ(Data::Gold(), 1.0f);
  EXPECT_TRUE(store.HasKey("Gold"));  // saved even unchanged
  // The event fires on a loss too, with 0 as the amount.
  EXPECT_EQ(goldAdded, std::vector<float>{0.0f});
  EXPECT_EQ(ended, std::vector<bool>{false});
  EXPECT_EQ(haptics.played, std::vector<HapticPreset>{HapticPreset::Failure});
  ASSERT_EQ(analytics.events.size(), 1u);
  EXPECT_EQ(analytics.events[0].status, ProgressionStatus::Fail);
  EXPECT_EQ(analytics.events[0].progression, "1");
}

TEST_F(GameManagerTest, WinOnFreshInstallAdvancesAndPays) {
  for (uint64_t seed = 1; seed <= 20; ++seed) {
    SCOPED_TRACE(seed);
    store.DeleteAll();
    goldAdded.clear();
    // The previous round's end cleared this flag, and GameEnded does nothing while it is false.
    GameManager::IsGamePlaying = true;
    th::Random::Seed(seed);
    manager->GameEnded(true);
    EXPECT_EQ(Data::Level(), 2);
    EXPECT_EQ(Data::LevelShow(), 2);
    ASSERT_EQ(goldAdded.size(), 1u);
    // The reward is 50 plus a draw of 0 or 1 here, so the total becomes 51 or 52 from the starting
    // 1.
    EXPECT_TRUE(goldAdded[0] == 50.0f || goldAdded[0] == 51.0f) << goldAdded[0];
    EXPECT_FLOAT_EQ(Data::Gold(), 1.0f + goldAdded[0]);
  }
  // The win reports the next level's number.
  EXPECT_EQ(analytics.events.back().status, ProgressionStatus::Complete);
  EXPECT_EQ(analytics.events.back().progression, "2");
}

TEST_F(GameManagerTest, WinAtTheTopCountersStayThere) {
  // Saved counters at INT_MAX would wrap negative (and 50 + the draw with them).
  for (uint64_t seed = 1; seed <= 20; ++seed) {
    SCOPED_TRACE(seed);
    // Written again for each seed, together with the gold, so every round starts from the same
    // save.
    store.SetInt("Level", INT_MAX);
    store.SetInt("LevelShow", INT_MAX);
    store.SetFloat("Gold", 1);
    goldAdded.clear();
    GameManager::IsGamePlaying = true;
    th::Random::Seed(seed);
    manager->GameEnded(true);
    EXPECT_EQ(Data::Level(), INT_MAX);
    EXPECT_EQ(Data::LevelShow(), INT_MAX);
    ASSERT_EQ(goldAdded.size(), 1u);
    EXPECT_GE(goldAdded[0], 50.0f);
    // As a float INT_MAX becomes 2147483648, where adding 50 is rounded away, so that is the
    // actual upper bound.
    EXPECT_LE(goldAdded[0], 50.0f + float(INT_MAX));
    EXPECT_FLOAT_EQ(Data::Gold(), 1.0f + goldAdded[0]);
  }
}

TEST_F(GameManagerTest, EndsOnlyOnce) {
  manager->GameEnded(true);
  // The opposite result is used on purpose: a second pass would add a false to ended and another
  // payment.
  manager->GameEnded(false);
  EXPECT_EQ(ended, std::vector<bool>{true});
  EXPECT_EQ(goldAdded.size(), 1u);
  EXPECT_EQ(Data::Level(), 2);
}

TEST_F(GameManagerTest, StartStepsRunEachTimeWhilePlaying) {
  manager->GameStarted();
  // A repeated start is not filtered while the game is playing; listeners, haptics and analytics
  // all run twice.
  manager->GameStarted();
  EXPECT_EQ(started, 2);
  EXPECT_TRUE(ThrowerController::Started);
  EXPECT_EQ(haptics.played, (std::vector<HapticPreset>{HapticPreset::MediumImpact, HapticPreset::MediumImpact}));
  EXPECT_EQ(analytics.events.size(), 2u);
}

TEST_F(GameManagerTest, StartAfterEndWaitsAndHonoursPause) {
  manager->GameEnded(false);
  ThrowerController::Started = false;
  // The game has ended, so this start is delayed by 0.2 s instead of running at once. At 60 frames
  // a second, 11 frames give 0.183 s and 13 give 0.217 s.
  manager->GameStarted();
  EXPECT_EQ(started, 0);
  Frames(11);  // 0.183 s
  EXPECT_EQ(started, 0);
  Frames(2);  // past 0.2 s
  EXPECT_EQ(started, 1);
  EXPECT_TRUE(GameManager::IsGamePlaying);

  manager->GameEnded(false);
  manager->GameStarted();
  GameManager::IsGamePaused = true;  // the shop opened meanwhile
  // 15 frames are 0.25 s, past the delay. The pause came after the request, so it is the state
  // when the wait runs out that blocks the start.
  Frames(15);
  EXPECT_EQ(started, 1);
}

TEST_F(GameManagerTest, GoldKeyAddsFiveHundredWithoutEvent) {
  KeyScript keys;
  world.SetInputSource(&keys);
  int changed = 0;
  GameManager::OnGoldChanged->Add([&] { ++changed; });
  keys.pressG = true;
  Frames(1);
  // The starting 1 plus 500; the change goes straight to the saved total.
  EXPECT_FLOAT_EQ(Data::Gold(), 501.0f);
  EXPECT_EQ(changed, 0);
  // keys is a local object, so the world must let go of it before the test returns.
  world.SetInputSource(nullptr);
}

TEST_F(GameManagerTest, ContinueWithoutLoaderDropsListenersOnly) {
  manager->Continue();
  EXPECT_TRUE(GameManager::OnGameEnded->empty());
  EXPECT_TRUE(GameManager::OnGameStarted->empty());
  // SetUp put a listener on all three events, and this one keeps its own.
  EXPECT_FALSE(GameManager::OnGoldAdded->empty());
}

TEST_F(GameManagerTest, DestructionClearsEvents) {
  th::Scene::Destroy(manager->gameObject());
  // Destruction is given a frame to take effect; manager must not be used after it.
  Frames(1);
  EXPECT_TRUE(GameManager::OnGoldAdded->empty());
  EXPECT_TRUE(GameManager::OnGameEnded->empty());
  EXPECT_TRUE(GameManager::OnGameStarted->empty());
  EXPECT_FALSE(GameManager::Instance);
}

TEST_F(GameManagerTest, LastManagerCreatedIsInstanceWithFreshEvents) {
  // The newcomer takes over Instance, and the listener SetUp added to OnGameEnded is gone. Code
  // that listens must therefore subscribe again after a new manager is created.
  auto* second = world.CreateObject("GameManager 2").AddComponent<GameManager>();
  EXPECT_EQ(GameManager::Instance.get(), second);
  EXPECT_TRUE(GameManager::OnGameEnded->empty());
}

}  // namespace
}  // namespace TavloGames
