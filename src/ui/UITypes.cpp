/*
 * Registers the UI components with the type registry, giving text names to the fields and
 * operations that can be reached from outside the code. Types with neither are registered by type
 * alone. Members that the code fills in itself stay out of the list, and the menu types are added
 * through RegisterMenuTypes, so one call covers both groups.
 */
#include "ui/UITypes.h"

#include "hazards/Enemy.h"
#include "hazards/Spider.h"
#include "platform/TypeRegistry.h"
#include "ui/FingerTutorial.h"
#include "ui/GoldAdder.h"
#include "ui/GoldCounter.h"
#include "ui/HapticUI.h"
#include "ui/LevelCounter.h"
#include "ui/MenuTypes.h"
#include "ui/ShopPanel.h"
#include "ui/UIEvent.h"
#include "ui/UIHolder.h"
#include "ui/UIManager.h"

namespace TavloGames {

void RegisterUITypes(th::TypeRegistry& r) {
  // Instance and OnButtonClick are static and set in OnCreated, so they are not listed as fields.
  r.Register<UIManager>()
      .Field("holder", &UIManager::holder)
      .Field("OpenStartPanelOnStart", &UIManager::OpenStartPanelOnStart)
      .Op("OpenStartPanel", &UIManager::OpenStartPanel);
  // Required() applies to the field named just before it, so keep the two together when adding or
  // moving entries.
  r.Register<UIHolder>()
      .Field("InGamePanel", &UIHolder::InGamePanel)
      .Required()
      .Field("StartPanel", &UIHolder::StartPanel)
      .Required()
      .Field("EndGamePanel", &UIHolder::EndGamePanel)
      .Required()
      .Field("SkinPanel", &UIHolder::SkinPanel)
      .Required()
      .Field("EndGameIcons", &UIHolder::EndGameIcons)
      .Required()
      .Field("EndGameButtons", &UIHolder::EndGameButtons)
      .Required()
      .Op("SetEndGameIcon", &UIHolder::SetEndGameIcon);
  // The names stand in the order of UIButtonType's values 0, 1 and 2; a new kind needs its name at
  // the matching place.
  r.Register<UIEvent>()
      .EnumField("ButtonType", &UIEvent::ButtonType, {"Start", "Continue", "Skin"})
      .Op("Clicked", &UIEvent::Clicked);
  r.Register<GoldAdder>()
      .Field("goldObject", &GoldAdder::goldObject)
      .Required()
      .Field("goldText", &GoldAdder::goldText)
      .Required()
      .Op("GoldAdded", &GoldAdder::GoldAdded);
  r.Register<GoldCounter>();
  r.Register<LevelCounter>();
  // The three buttons are required, while the showroom and item lists are not; ShopPanel checks
  // sizes and empty references as it reads those. The fields itemLock and NormalScale stay
  // registered for level data, though the shop does not use them.
  r.Register<ShopPanel>()
      .Field("ItemSprites", &ShopPanel::ItemSprites)
      .Field("ItemPrices", &ShopPanel::ItemPrices)
      .Field("buyableItemImages", &ShopPanel::buyableItemImages)
      .Field("buyableItemFrames", &ShopPanel::buyableItemFrames)
      .Field("buyableItemLocks", &ShopPanel::buyableItemLocks)
      .Field("itemLock", &ShopPanel::itemLock)
      .Field("buyButton", &ShopPanel::buyButton)
      .Required()
      .Field("cantBuyButton", &ShopPanel::cantBuyButton)
      .Required()
      .Field("selectButton", &ShopPanel::selectButton)
      .Required()
      .Field("ShowRoom_Items", &ShopPanel::ShowRoom_Items)
      .Field("ShowRoom_Scaler", &ShopPanel::ShowRoom_Scaler)
      .Field("NormalScale", &ShopPanel::NormalScale)
      .Op("Open", &ShopPanel::Open)
      .Op("Close", &ShopPanel::Close)
      .Op("ItemClicked", &ShopPanel::ItemClicked)
      .Op("SelectItem", &ShopPanel::SelectItem)
      .Op("BuyItem", &ShopPanel::BuyItem);
  // The button is not a field here, because HapticUI looks it up on its first frame.
  r.Register<HapticUI>()
      .Field("imgOn", &HapticUI::imgOn)
      .Field("imgOff", &HapticUI::imgOff)
      .Op("Click", &HapticUI::Click);
  r.Register<FingerTutorial>()
      .Field("useTut2", &FingerTutorial::useTut2)
      .Field("enemy", &FingerTutorial::enemy)
      .Field("useTut3", &FingerTutorial::useTut3)
      .Field("spider", &FingerTutorial::spider);
  RegisterMenuTypes(r);
}

}  // namespace TavloGames
