#pragma once
// Placeholder: the class and the members other components call exist; its
// behaviour comes with its own subsystem.
#include <string>

#include "platform/Component.h"
#include "platform/GameObject.h"
#include "platform/Ref.h"
#include "throwing/ThrowableItem.h"

class ItemPrefabGetter : public th::Component {
 public:
  static constexpr const char* kTypeName = "ItemPrefabGetter";
  static inline th::Ref<ItemPrefabGetter> Instance;
  std::string startLineMaterial;
  TavloGames::ThrowableItem* GetPrefab() const { return nullptr; }
  static int GetCurrentItem() { return 0; }
};
