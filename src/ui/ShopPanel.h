#pragma once
// The skin shop on the skin panel: shows, sells and selects handhold skins.
#include <string>
#include <vector>

#include "platform/Button.h"
#include "platform/CanvasGroup.h"
#include "platform/Component.h"
#include "platform/Image.h"
#include "platform/Math.h"
#include "platform/Ref.h"

class ShopPanel : public th::Component {
 public:
  static constexpr const char* kTypeName = "ShopPanel";

  std::vector<std::string> ItemSprites;
  std::vector<float> ItemPrices;
  std::vector<th::Ref<th::Image>> buyableItemImages;
  std::vector<th::Ref<th::Image>> buyableItemFrames;
  std::vector<th::ObjectRef> buyableItemLocks;
  th::ObjectRef itemLock;  // kept for level data; not used
  th::Ref<th::Button> buyButton;
  th::Ref<th::Button> cantBuyButton;
  th::Ref<th::Button> selectButton;
  std::vector<th::ObjectRef> ShowRoom_Items;
  th::ObjectRef ShowRoom_Scaler;
  th::Vec3 NormalScale{1, 1, 1};  // kept for level data; not used

  void OnCreated() override;

  void Open(bool animate);
  void Close();
  void ItemClicked(int index);
  void SelectItem(int index);
  void BuyItem(int index);

  static int GetSetCurrentItem();
  static void SetCurrentItem(int index);
  static bool IsItemBought(int index);
  static void SetItemStatus(int index, bool bought);

 private:
  void AnimateFrame(int index);
  th::CanvasGroup* canvasGroup() const;
  bool HasItem(int index, const char* operation) const;
};
