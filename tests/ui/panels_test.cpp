/*
 * Checks how UIManager fades panels in and out and how button taps reach it. Build makes the
 * manager, a holder with four panels and their buttons, and runs one frame. A tap goes through the
 * button's UIEvent to the static OnButtonClick event, which the UIManager answers, and the tests
 * read the opacity, input flags and game state that result. A fade is over within 31 frames, so
 * tests wait that long before they expect its end.
 */
#include <gtest/gtest.h>

#include "gameflow/GameManager.h"
#include "platform/Scene.h"
#include "support/UiFixture.h"
#include "ui/ShopPanel.h"
#include "ui/UIEvent.h"
#include "ui/UIHolder.h"
#include "ui/UIManager.h"

namespace TavloGames {
namespace {

// Used both to place the buttons and to tap them, so the two cannot drift apart.
constexpr th::Vec2 kStartAt{540, 960};
constexpr th::Vec2 kSkinAt{540, 600};
constexpr th::Vec2 kContinueAt{540, 1300};

class PanelsTest : public th::test::UiFixture {
 protected:
  void Build(bool openStartPanelOnStart = true) {
    // The batch lets the holder's panels and the manager's flag be set before anything starts; the
    // manager opens the start panel from them.
    world.BeginCreationBatch();
    game = world.CreateObject("GameManager").AddComponent<GameManager>();
    holder = canvas->AddComponent<UIHolder>();
    holder->InGamePanel = &Panel("InGame");
    holder->StartPanel = &Panel("Start");
    holder->EndGamePanel = &Panel("End");
    holder->SkinPanel = &Panel("Skin");
    // The buttons are children of the panel, so a group closed to input closes them as well.
    th::GameObject& start = holder->StartPanel->gameObject();
    AddUIEvent(MakeButton("StartButton", start, kStartAt), UIButtonType::Start);
    AddUIEvent(MakeButton("SkinButton", start, kSkinAt), UIButtonType::Skin);
    th::GameObject& end = holder->EndGamePanel->gameObject();
    // Order is a rule here: index 0 belongs to a win and index 1 to a loss, for the icons and the
    // buttons alike.
    for (const char* name : {"WinIcon", "LoseIcon"})
      holder->EndGameIcons.emplace_back(world.CreateObject(name, &end.transform()).AddComponent<th::Image>());
    for (const char* name : {"WinContinue", "LoseContinue"}) {
      // Both Continue buttons share one place; the result leaves only one of them active to take
      // the tap.
      th::Button& b = MakeButton(name, end, kContinueAt);
      AddUIEvent(b, UIButtonType::Continue);
      holder->EndGameButtons.emplace_back(&b);
    }
    manager = world.CreateObject("UIManager").AddComponent<UIManager>();
    manager->OpenStartPanelOnStart = openStartPanelOnStart;
    world.EndCreationBatch();
    GameManager::OnGameStarted->Add([this] { ++starts; });
    Frames(1);
  }
  void AddUIEvent(th::Button& b, UIButtonType type) { b.gameObject().AddComponent<UIEvent>()->ButtonType = type; }
  th::CanvasGroup& start() { return *holder->StartPanel; }
  th::CanvasGroup& end() { return *holder->EndGamePanel; }

  GameManager* game = nullptr;
  UIHolder* holder = nullptr;
  UIManager* manager = nullptr;
  int starts = 0;
};

TEST_F(PanelsTest, StartPanelFadesInAndTakesInputOnlyAtTheEnd) {
  Build();
  EXPECT_GT(start().alpha, 0.0f);
  EXPECT_FALSE(start().interactable);
  TapAndFrame(kStartAt);  // mid-fade: ignored
  EXPECT_EQ(starts, 0);
  // With the frame in Build and the one of the tap this makes 32, past the end of the fade.
  Frames(30);
  EXPECT_FLOAT_EQ(start().alpha, 1.0f);
  EXPECT_TRUE(start().interactable);
  EXPECT_TRUE(start().blocksRaycasts);
  TapAndFrame(kStartAt);
  EXPECT_EQ(starts, 1);
  EXPECT_FALSE(start().interactable);  // closed to input as soon as its fade-out starts
  // The second tap comes during the fade-out and must not start the game again.
  TapAndFrame(kStartAt);
  EXPECT_EQ(starts, 1);
  Frames(30);
  EXPECT_FLOAT_EQ(start().alpha, 0.0f);
}

TEST_F(PanelsTest, StartPanelKeepsItsOpacityWhenNotOpenedOnStart) {
  // Without the flag nothing raises the panel's opacity from 0, even after more frames than a fade
  // takes; calling OpenStartPanel by hand still works.
  Build(false);
  Frames(40);
  EXPECT_FLOAT_EQ(start().alpha, 0.0f);
  manager->OpenStartPanel();
  Frames(31);
  EXPECT_FLOAT_EQ(start().alpha, 1.0f);
}

TEST_F(PanelsTest, SkinButtonPausesAndOpensTheSkinPanel) {
  Build();
  Frames(31);
  TapAndFrame(kSkinAt);
  EXPECT_TRUE(GameManager::IsGamePaused);
  Frames(31);
  EXPECT_FLOAT_EQ(holder->SkinPanel->alpha, 1.0f);
  EXPECT_TRUE(holder->SkinPanel->interactable);
  EXPECT_EQ(starts, 0);
}

TEST_F(PanelsTest, SkinPanelOpensTheShopAtTheStartAndTheEndOfItsFade) {
  Build();
  th::GameObject& skin = holder->SkinPanel->gameObject();
  // Build gives the skin panel no shop, so the test before this one covers opening the panel
  // without one.
  auto* shop = skin.AddComponent<ShopPanel>();
  shop->selectButton = &MakeButton("Select", skin, {540, 300});
  Frames(31);
  TapAndFrame(kSkinAt);
  // Open hides the action buttons: show one and see it hidden again at the end.
  EXPECT_FALSE(shop->selectButton->gameObject().activeSelf());
  // Only another Open can hide the button again, which separates the call at the end of the fade
  // from the one at its start.
  shop->selectButton->gameObject().SetActive(true);
  Frames(31);
  EXPECT_FALSE(shop->selectButton->gameObject().activeSelf());
}

TEST_F(PanelsTest, EndShowsThePairOfTheResult) {
  for (bool win : {true, false}) {
    SCOPED_TRACE(win);
    Build();
    // Set by hand because no start button was tapped.
    GameManager::IsGamePlaying = true;
    game->GameEnded(win);
    EXPECT_EQ(holder->EndGameIcons[0]->gameObject().activeSelf(), win);
    EXPECT_EQ(holder->EndGameIcons[1]->gameObject().activeSelf(), !win);
    EXPECT_EQ(holder->EndGameButtons[0]->gameObject().activeSelf(), win);
    EXPECT_EQ(holder->EndGameButtons[1]->gameObject().activeSelf(), !win);
    Frames(31);
    EXPECT_FLOAT_EQ(end().alpha, 1.0f);
    EXPECT_TRUE(end().interactable);
    // The second round needs an empty scene, or two sets of panels would exist at once. Build puts
    // its holder on canvas, so a new canvas object is made after the old one is gone.
    th::Scene::Destroy(*canvas);
    th::Scene::Destroy(game->gameObject());
    th::Scene::Destroy(manager->gameObject());
    Frames(1);
    canvas = &world.CreateObject("UI Root");
    canvas->AddComponent<th::Canvas>();
  }
}

TEST_F(PanelsTest, ContinueFadesTheEndPanelOutAndDropsGameListeners) {
  Build();
  GameManager::IsGamePlaying = true;
  game->GameEnded(true);
  Frames(31);
  TapAndFrame(kContinueAt);
  EXPECT_FALSE(end().interactable);
  // The event is static and outlives the scene, so listeners from the finished level have to be
  // dropped here.
  EXPECT_TRUE(GameManager::OnGameEnded->empty());
  Frames(31);
  EXPECT_FLOAT_EQ(end().alpha, 0.0f);
}

TEST_F(PanelsTest, UnknownButtonKindChangesNothing) {
  Build();
  Frames(31);
  // A value that the manager has no case for must leave panels, pause and start count alone.
  UIManager::OnButtonClick->Raise(static_cast<UIButtonType>(7));
  Frames(31);
  EXPECT_FLOAT_EQ(start().alpha, 1.0f);
  EXPECT_FALSE(GameManager::IsGamePaused);
  EXPECT_EQ(starts, 0);
}

TEST_F(PanelsTest, UIEventWithoutManagerDoesNothing) {
  th::Button& b = MakeButton("Lonely", *canvas, kStartAt);
  b.gameObject().AddComponent<UIEvent>();
  // No UIManager is made in this test, and the reset makes sure that no event from elsewhere is
  // left to raise.
  UIManager::OnButtonClick.reset();
  b.onClick.Invoke();  // no event yet: no crash, nothing raised
  EXPECT_EQ(UIManager::OnButtonClick, nullptr);
}

// Adding a UIEvent clears the listeners that code had put on the button, then adds its own, while
// bindings that came with the level stay. The lambda is therefore gone before Invoke, and
// codeCalls remains 0.
TEST_F(PanelsTest, UIEventKeepsLevelBindingsAndReplacesCodeListeners) {
  th::Button& b = MakeButton("Bound", *canvas, kStartAt);
  int codeCalls = 0;
  b.onClick.AddListener([&] { ++codeCalls; });
  b.onClick.AddBinding({th::ObjectRef(&b.gameObject()), "", "Clicked", {}});
  b.gameObject().AddComponent<UIEvent>();
  EXPECT_EQ(b.onClick.bindings().size(), 1u);
  EXPECT_EQ(b.onClick.listenerCount(), 1u);  // only its own Clicked
  b.onClick.Invoke();
  EXPECT_EQ(codeCalls, 0);
}

TEST_F(PanelsTest, HolderRenamesItsObject) {
  Build();
  EXPECT_EQ(canvas->name(), "Canvas");
}

}  // namespace
}  // namespace TavloGames
