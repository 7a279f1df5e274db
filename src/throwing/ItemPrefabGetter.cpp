/*
 * Turns the skin index kept in the key-value store into a handhold template, for callers that
 * reach the newest catalogue through Instance. The index is read again at each GetPrefab call, so
 * a skin change takes effect at the next throw without any notification.
 */
#include "throwing/ItemPrefabGetter.h"

#include "platform/GameObject.h"
#include "platform/KeyValueStore.h"
#include "platform/Log.h"

namespace {
constexpr const char* kCatalogueSkinKey = "CurrentItemIndex";
}  // namespace

void ItemPrefabGetter::OnCreated() {
  Instance = this;
}

TavloGames::ThrowableItem* ItemPrefabGetter::GetPrefab() const {
  if (ItemPrefab.empty()) {
    th::Log::Error("ItemPrefabGetter '{}': ItemPrefab is empty; nothing to throw", gameObject().name());
    return nullptr;
  }
  int index = GetCurrentItem();
  if (index < 0 || index >= static_cast<int>(ItemPrefab.size())) {
    th::Log::Error("ItemPrefabGetter '{}': saved {} {} is outside the {} skins; using skin 0", gameObject().name(),
                   kCatalogueSkinKey, index, ItemPrefab.size());
    // The fallback is local to this call: the stored index stays as it is, and the error repeats
    // until a valid one is saved.
    index = 0;
  }
  return ItemPrefab[static_cast<size_t>(index)].get();
}

int ItemPrefabGetter::GetCurrentItem() {
  return th::Store().GetInt(kCatalogueSkinKey, 0);
}

int ItemPrefabGetter::GetSetCurrentItem() {
  return th::Store().GetInt(kCatalogueSkinKey, 0);
}

void ItemPrefabGetter::SetSetCurrentItem(int index) {
  th::Store().SetInt(kCatalogueSkinKey, index);
  th::Store().Save();
}
