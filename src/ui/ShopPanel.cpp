/*
 * Runs the skin shop, where an item's index ties together its price, image, frame, lock, showroom
 * object and saved status. ItemClicked decides which of the buy, can't-buy and select buttons
 * shows and binds that index to the buy or select button. Buying takes the gold, marks the item as
 * bought and goes on to SelectItem, which saves the choice, passes it to the throwable items and
 * reopens the shop to redraw it. The chosen index and the bought flags live in the key-value
 * store, not in the panel.
 */
#include "ui/ShopPanel.h"

#include <string>

#include "gameflow/Data.h"
#include "gameflow/GameManager.h"
#include "platform/GameObject.h"
#include "platform/KeyValueStore.h"
#include "platform/Log.h"
#include "platform/Scene.h"
#include "platform/Text.h"
#include "platform/Tween.h"
#include "throwing/ThrowableItem.h"
#include "ui/FixedFormat.h"

using TavloGames::Data;
using TavloGames::GameManager;

namespace {
std::string ItemStatusKey(int index) {
  // Item 3 is saved under "ItemStatus3"; a different key format would lose the purchases already
  // saved.
  return "ItemStatus" + std::to_string(index);
}

void SetShown(const th::Ref<th::Button>& button, bool shown) {
  if (button) button->gameObject().SetActive(shown);
}

void SetPriceLabel(const th::Ref<th::Button>& button, float price) {
  if (!button) return;
  if (auto* label = button->gameObject().GetComponentInChildren<th::Text>(true))
    label->text = TavloGames::FormatFixed(price, 0);
}
}  // namespace

int ShopPanel::GetSetCurrentItem() {
  return th::Store().GetInt("CurrentItemIndex", 0);
}

void ShopPanel::SetCurrentItem(int index) {
  th::Store().SetInt("CurrentItemIndex", index);
  th::Store().Save();
}

bool ShopPanel::IsItemBought(int index) {
  return th::Store().GetInt(ItemStatusKey(index), 0) == 1;
}

void ShopPanel::SetItemStatus(int index, bool bought) {
  th::Store().SetInt(ItemStatusKey(index), bought ? 1 : 0);
  th::Store().Save();
}

th::CanvasGroup* ShopPanel::canvasGroup() const {
  return gameObject().GetComponent<th::CanvasGroup>();
}

// Item indexes come from level bindings and the save file; one the shop's
// lists do not cover is reported instead of read past the end.
bool ShopPanel::HasItem(int index, const char* operation) const {
  // The sign is tested first, since a negative index cast to size_t would turn into a huge number.
  const bool ok = index >= 0 && static_cast<size_t>(index) < buyableItemImages.size() &&
                  static_cast<size_t>(index) < ItemPrices.size();
  if (!ok) th::Log::Error("ShopPanel on '{}': {}({}) names no item of the shop", gameObject().name(), operation, index);
  return ok;
}

void ShopPanel::OnCreated() {
  // Item 0 is owned from the start, which matches the default of 0 for CurrentItemIndex.
  SetItemStatus(0, true);
}

void ShopPanel::Open(bool animate) {
  // No item has been clicked since opening, so the buttons are hidden and lose the listeners bound
  // to an earlier index.
  if (buyButton) {
    buyButton->onClick.RemoveAllListeners();
    SetShown(buyButton, false);
  }
  if (selectButton) {
    selectButton->onClick.RemoveAllListeners();
    SetShown(selectButton, false);
  }
  SetShown(cantBuyButton, false);

  int selected = GetSetCurrentItem();
  if (selected < 0 || static_cast<size_t>(selected) >= ShowRoom_Items.size()) {
    th::Log::Error("ShopPanel: saved CurrentItemIndex {} has no showroom item; showing item 0", selected);
    selected = 0;
  }
  // Hides the whole showroom first, so the item shown before does not stay beside the new one.
  for (const th::ObjectRef& item : ShowRoom_Items)
    if (item) item->SetActive(false);
  // The size is tested again because an empty showroom also falls back to 0, which it does not
  // have.
  if (static_cast<size_t>(selected) < ShowRoom_Items.size() && ShowRoom_Items[selected])
    ShowRoom_Items[selected]->SetActive(true);

  // Starts the showroom at zero size and grows it to full size in one second.
  if (animate && ShowRoom_Scaler) {
    th::GameObject& scaler = *ShowRoom_Scaler;
    scaler.transform().setLocalScale({0, 0, 0});
    th::Tweens::Kill(scaler, false);
    th::Tweens::Scale(scaler, {1, 1, 1}, 1.0f);
  }

  // The images set the count; sprites and locks may be shorter lists, so each is checked against
  // its own size.
  for (size_t i = 0; i < buyableItemImages.size(); ++i) {
    if (th::Image* image = buyableItemImages[i].get(); image && i < ItemSprites.size()) image->sprite = ItemSprites[i];
    if (i < buyableItemLocks.size() && buyableItemLocks[i])
      buyableItemLocks[i]->SetActive(!IsItemBought(static_cast<int>(i)));
  }
}

void ShopPanel::ItemClicked(int index) {
  if (!HasItem(index, "ItemClicked")) return;
  AnimateFrame(index);
  // The listeners hold this reference and test it, so a click that comes after the panel is gone
  // does nothing.
  th::Ref<ShopPanel> self(this);
  if (IsItemBought(index)) {
    SetShown(buyButton, false);
    SetShown(cantBuyButton, false);
    SetShown(selectButton, true);
    if (selectButton) {
      // Drops the listener of the item clicked before; otherwise one press would select both.
      selectButton->onClick.RemoveAllListeners();
      selectButton->onClick.AddListener([self, index] {
        if (self) self->SelectItem(index);
      });
    }
    return;
  }
  SetShown(selectButton, false);
  SetShown(cantBuyButton, false);
  const float price = ItemPrices[index];
  // Gold equal to the price is enough: 50 gold buys an item that costs 50.
  if (Data::Gold() >= price) {
    SetShown(buyButton, true);
    SetPriceLabel(buyButton, price);
    if (buyButton) {
      buyButton->onClick.RemoveAllListeners();
      buyButton->onClick.AddListener([self, index] {
        if (self) self->BuyItem(index);
      });
    }
  } else {
    SetShown(buyButton, false);
    SetShown(cantBuyButton, true);
    SetPriceLabel(cantBuyButton, price);
  }
}

// Grows the clicked item's frame to 1.1 in 0.2 seconds and returns the others to 1 in 0.1, ending
// any running tween on a frame first.
void ShopPanel::AnimateFrame(int index) {
  for (size_t i = 0; i < buyableItemFrames.size(); ++i) {
    th::Image* frame = buyableItemFrames[i].get();
    if (!frame) continue;
    th::GameObject& obj = frame->gameObject();
    th::Tweens::Kill(obj, false);
    if (static_cast<int>(i) == index)
      th::Tweens::Scale(obj, {1.1f, 1.1f, 1.1f}, 0.2f);
    else
      th::Tweens::Scale(obj, {1, 1, 1}, 0.1f);
  }
}

void ShopPanel::SelectItem(int index) {
  SetCurrentItem(index);
  const int selected = GetSetCurrentItem();
  // Items already in the scene change their skin now, without waiting for a reload.
  for (TavloGames::ThrowableItem* item : th::Scene::FindAll<TavloGames::ThrowableItem>())
    item->ChangeItemRuntime(selected);
  Open(true);
}

void ShopPanel::BuyItem(int index) {
  if (!HasItem(index, "BuyItem")) return;
  Data::SetGold(Data::Gold() - ItemPrices[index]);
  if (GameManager::OnGoldChanged) GameManager::OnGoldChanged->Raise();
  // Must come before SelectItem, whose call to Open reads this status to hide the lock.
  SetItemStatus(index, true);
  SelectItem(index);
}

void ShopPanel::Close() {
  th::CanvasGroup* cg = canvasGroup();
  if (!cg) {
    th::Log::Error("ShopPanel on '{}': no canvas group to close", gameObject().name());
    return;
  }
  // Buttons stop responding at once, but the group goes on blocking raycasts until the fade ends.
  // The game also stays paused until then.
  cg->interactable = false;
  th::Ref<th::CanvasGroup> group(cg);
  th::Tweens::To([group] { return group ? group->alpha : 0.0f; },
                 [group](float a) {
                   if (group) group->alpha = a;
                 },
                 0.0f, 0.5f)
      .SetTarget(&cg->gameObject())
      .OnComplete([group] {
        GameManager::IsGamePaused = false;
        if (group) group->blocksRaycasts = false;
      });
}
