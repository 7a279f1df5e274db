#pragma once
// The scene's catalogue of handhold templates, one per skin, and the material
// of the start line.
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/Ref.h"
#include "throwing/ThrowableItem.h"

namespace th {
class TypeRegistry;
}
namespace TavloGames {
void RegisterThrowingTypes(th::TypeRegistry& r);
}

class ItemPrefabGetter : public th::Component {
 public:
  static constexpr const char* kTypeName = "ItemPrefabGetter";

  // The last one created.
  static inline th::Ref<ItemPrefabGetter> Instance;
  // Entry i is the template of skin i.
  std::vector<th::Ref<TavloGames::ThrowableItem>> ItemPrefab;
  std::string startLineMaterial;

  void OnCreated() override;

  // The template of the saved skin, read at every call. A saved index outside
  // the catalogue gives entry 0, with an error; null only when it is empty.
  TavloGames::ThrowableItem* GetPrefab() const;
  // The saved skin index as stored ("CurrentItemIndex", default 0), unchecked.
  static int GetCurrentItem();

 private:
  friend void TavloGames::RegisterThrowingTypes(th::TypeRegistry& r);
  static int GetSetCurrentItem();
  static void SetSetCurrentItem(int index);
};
