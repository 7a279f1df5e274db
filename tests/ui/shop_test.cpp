/*
 * Exercises the shop panel and the haptics toggle in a small scene built in code. Each shop test
 * calls Build first, because it fills the pointers the helpers read. Tests then write gold and
 * item status straight into the store, call the panel or invoke button listeners, and check
 * buttons, locks, showroom models and stored values. Tweens and fades advance only through Frames,
 * at 60 frames to the second, so the frame counts are chosen to land before or after the end of an
 * animation.
 */
#include <gtest/gtest.h>

#include "engine/services/LogCapture.h"
#include "gameflow/Data.h"
#include "gameflow/GameManager.h"
#include "platform/Scene.h"
#include "platform/Text.h"
#include "support/UiFixture.h"
#include "ui/HapticUI.h"
#include "ui/ShopPanel.h"

namespace TavloGames {
namespace {

constexpr int kItems = 4;

class ShopTest : public th::test::UiFixture {
 protected:
  // Price, sprite, image, frame, lock and model lists are parallel: entry i of each belongs to
  // item i, so a new item needs an entry in all of them and a higher kItems. Creation is batched
  // so that the references are filled in before the closing frame runs the components.
  void Build() {
    world.BeginCreationBatch();
    world.CreateObject("GameManager").AddComponent<GameManager>();
    panel = &Panel("Skin");
    th::GameObject& obj = panel->gameObject();
    shop = obj.AddComponent<ShopPanel>();
    shop->ItemPrices = {0, 100, 250, 1000};
    shop->ItemSprites = {"skins/0", "skins/1", "skins/2", "skins/3"};
    scaler = &world.CreateObject("Showroom");
    shop->ShowRoom_Scaler = scaler;
    for (int i = 0; i < kItems; ++i) {
      th::GameObject& item = world.CreateObject("Item", &obj.transform());
      shop->buyableItemImages.emplace_back(item.AddComponent<th::Image>());
      shop->buyableItemFrames.emplace_back(world.CreateObject("Frame", &item.transform()).AddComponent<th::Image>());
      shop->buyableItemLocks.emplace_back(&world.CreateObject("Lock", &item.transform()));
      shop->ShowRoom_Items.emplace_back(&world.CreateObject("Model", &scaler->transform()));
    }
    shop->buyButton = &MakeButton("Buy", obj, {540, 300});
    shop->cantBuyButton = &MakeButton("CantBuy", obj, {540, 300});
    shop->selectButton = &MakeButton("Select", obj, {540, 300});
    world.EndCreationBatch();
    GameManager::OnGoldChanged->Add([this] { ++goldChanged; });
    Frames(1);
  }
  // Which of buy, can't buy and select are shown.
  std::string Shown() const {
    // Each name carries a trailing space, so expected strings must too: "buy " for one button, ""
    // when all three are hidden.
    std::string s;
    if (shop->buyButton->gameObject().activeSelf()) s += "buy ";
    if (shop->cantBuyButton->gameObject().activeSelf()) s += "cantbuy ";
    if (shop->selectButton->gameObject().activeSelf()) s += "select ";
    return s;
  }
  std::string Label(th::Ref<th::Button>& b) { return b->gameObject().GetComponentInChildren<th::Text>()->text; }
  bool Locked(int i) const { return shop->buyableItemLocks[i]->activeSelf(); }

  th::CanvasGroup* panel = nullptr;
  ShopPanel* shop = nullptr;
  th::GameObject* scaler = nullptr;
  int goldChanged = 0;
};

TEST_F(ShopTest, FreshInstallOwnsOnlyTheFirstSkin) {
  Build();
  // The first skin is already stored as owned before the panel has been opened.
  EXPECT_EQ(store.GetInt("ItemStatus0"), 1);
  shop->Open(false);
  EXPECT_FALSE(Locked(0));
  for (int i = 1; i < kItems; ++i) EXPECT_TRUE(Locked(i)) << i;
  EXPECT_TRUE(shop->ShowRoom_Items[0]->activeSelf());
  EXPECT_FALSE(shop->ShowRoom_Items[1]->activeSelf());
  EXPECT_EQ(shop->buyableItemImages[2]->sprite, "skins/2");
  EXPECT_EQ(Shown(), "");
}

TEST_F(ShopTest, ClickOffersTheMatchingAction) {
  Build();
  struct Case {
    float gold;
    int item;
    const char* shown;
    const char* price;
  };
  // Gold equal to the price is enough: 250 buys item 2 and 249 does not. Item 0 is owned, so it
  // offers select whatever the gold, and its null price is never compared.
  const Case cases[] = {
      {1, 0, "select ", nullptr}, {250, 2, "buy ", "250"},      {249, 2, "cantbuy ", "250"},
      {5000, 3, "buy ", "1000"},  {999, 3, "cantbuy ", "1000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    store.SetFloat("Gold", c.gold);
    shop->ItemClicked(c.item);
    EXPECT_EQ(Shown(), c.shown);
    if (std::string(c.shown) == "buy ") {
      EXPECT_EQ(Label(shop->buyButton), c.price);
    }
    if (std::string(c.shown) == "cantbuy ") {
      EXPECT_EQ(Label(shop->cantBuyButton), c.price);
    }
  }
  // Affordable, then unaffordable: only can't buy stays.
  store.SetFloat("Gold", 120);
  // With 120 gold, item 1 at 100 shows buy and item 3 at 1000 must then hide it again. The clicks
  // themselves spend nothing.
  shop->ItemClicked(1);
  shop->ItemClicked(3);
  EXPECT_EQ(Shown(), "cantbuy ");
  EXPECT_FLOAT_EQ(Data::Gold(), 120.0f);
}

TEST_F(ShopTest, BuyingPaysUnlocksAndSelects) {
  Build();
  store.SetFloat("Gold", 300);
  shop->ItemClicked(2);
  // Invoke runs the listener that the click on item 2 left on the button, so the click has to come
  // first. The price of 250 leaves 300 - 250 = 50.
  shop->buyButton->onClick.Invoke();
  EXPECT_FLOAT_EQ(Data::Gold(), 50.0f);
  EXPECT_EQ(goldChanged, 1);
  EXPECT_EQ(store.GetInt("ItemStatus2"), 1);
  EXPECT_EQ(store.GetInt("CurrentItemIndex"), 2);
  EXPECT_FALSE(Locked(2));
  EXPECT_EQ(Shown(), "");
  EXPECT_TRUE(shop->ShowRoom_Items[2]->activeSelf());
  EXPECT_FALSE(shop->ShowRoom_Items[0]->activeSelf());
  // The showroom pops up from nothing over a second.
  EXPECT_EQ(scaler->transform().localScale(), th::Vec3(0));
  // 61 frames are just over one second, so the last step of the scale has run.
  Frames(61);
  EXPECT_EQ(scaler->transform().localScale(), th::Vec3(1));
  // Pressing buy again after the panel reopened does nothing: its listener is gone.
  shop->buyButton->onClick.Invoke();
  EXPECT_FLOAT_EQ(Data::Gold(), 50.0f);
}

TEST_F(ShopTest, SelectingABoughtItem) {
  Build();
  // Marks item 1 as bought without paying, so that the click offers select.
  shop->SetItemStatus(1, true);
  shop->ItemClicked(1);
  shop->selectButton->onClick.Invoke();
  EXPECT_EQ(store.GetInt("CurrentItemIndex"), 1);
  EXPECT_TRUE(shop->ShowRoom_Items[1]->activeSelf());
}

TEST_F(ShopTest, OnlyExactlyOneCountsAsBought) {
  Build();
  // 2 is nonzero but still not bought. With no gold the click must then show can't buy, where an
  // owned item would show select.
  store.SetInt("ItemStatus3", 2);
  EXPECT_FALSE(ShopPanel::IsItemBought(3));
  store.SetFloat("Gold", 0);
  shop->ItemClicked(3);
  EXPECT_EQ(Shown(), "cantbuy ");
}

TEST_F(ShopTest, ClickedFrameGrowsOthersShrink) {
  Build();
  shop->ItemClicked(1);
  // 13 frames are 0.217 s, long enough for frame 1 to finish growing before the next click sends
  // it back.
  Frames(13);
  shop->ItemClicked(2);
  Frames(7);  // 0.117 s: frame 1 is back, frame 2 still growing
  EXPECT_EQ(shop->buyableItemFrames[1]->transform().localScale(), th::Vec3(1));
  EXPECT_LT(shop->buyableItemFrames[2]->transform().localScale().x, 1.1f);
  Frames(6);
  EXPECT_NEAR(shop->buyableItemFrames[2]->transform().localScale().x, 1.1f, 1e-6);
}

TEST_F(ShopTest, CloseClearsPauseAtTheEndOfItsFade) {
  Build();
  panel->alpha = 1;
  // Puts the panel in its open state by hand, so that no opening fade overlaps the closing one.
  panel->interactable = panel->blocksRaycasts = true;
  GameManager::IsGamePaused = true;
  shop->Close();
  EXPECT_FALSE(panel->interactable);
  EXPECT_TRUE(panel->blocksRaycasts);
  // Interaction stops at once, but raycasts stay blocked and the game paused during the fade:
  // still so after 20 frames (0.33 s), over after 32 (0.53 s).
  Frames(20);
  EXPECT_TRUE(GameManager::IsGamePaused);
  Frames(12);
  EXPECT_FALSE(GameManager::IsGamePaused);
  EXPECT_FALSE(panel->blocksRaycasts);
}

TEST_F(ShopTest, BadIndexesAreReportedNotRead) {
  Build();
  th::LogCapture log;
  // Valid indexes are 0 to 3, so 9 and -1 test both ends. A stored index of 40 is reported as
  // well, and the showroom falls back to item 0.
  shop->ItemClicked(9);
  shop->BuyItem(-1);
  EXPECT_TRUE(log.ContainsError("ItemClicked(9)"));
  EXPECT_TRUE(log.ContainsError("BuyItem(-1)"));
  store.SetInt("CurrentItemIndex", 40);  // a save from elsewhere
  shop->Open(false);
  EXPECT_TRUE(log.ContainsError("CurrentItemIndex 40"));
  EXPECT_TRUE(shop->ShowRoom_Items[0]->activeSelf());
}

class HapticUITest : public th::test::UiFixture {};

TEST_F(HapticUITest, PressesToggleTheSettingAndImages) {
  th::GameObject& toggle = world.CreateObject("Haptics");
  th::Button& button = MakeButton("Button", toggle, {100, 100});  // on a child
  auto* ui = toggle.AddComponent<HapticUI>();
  ui->imgOn = &world.CreateObject("On");
  ui->imgOff = &world.CreateObject("Off");
  // Lets the component find the button on its child and attach its listener before the first
  // press. The store is empty, so the setting reads as on.
  Frames(1);
  EXPECT_TRUE(Data::Haptic());
  button.onClick.Invoke();
  EXPECT_FALSE(Data::Haptic());
  EXPECT_FALSE(ui->imgOn->activeSelf());
  EXPECT_TRUE(ui->imgOff->activeSelf());
  button.onClick.Invoke();
  EXPECT_TRUE(Data::Haptic());
  EXPECT_TRUE(ui->imgOn->activeSelf());
  EXPECT_FALSE(ui->imgOff->activeSelf());
}

TEST_F(HapticUITest, WithoutButtonLogsOnceAndStaysInert) {
  th::LogCapture log;
  world.CreateObject("Haptics").AddComponent<HapticUI>();
  Frames(3);
  // Compares the whole list of errors, so a message repeated in each of the three frames would
  // fail.
  EXPECT_EQ(log.errors(), std::vector<std::string>{"HapticUI -> Script Butonu Bulamadı!"});
}

}  // namespace
}  // namespace TavloGames
