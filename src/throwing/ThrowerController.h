#pragma once
// Placeholder: the class and the members other components call exist; its
// behaviour comes with its own subsystem.
#include <vector>

#include "platform/Component.h"
#include "platform/Event.h"
#include "platform/GameObject.h"
#include "platform/Ref.h"
#include "throwing/ThrowableItem.h"

namespace TavloGames {

class ThrowerController : public th::Component {
 public:
  static constexpr const char* kTypeName = "ThrowerController";
  static inline th::Ref<ThrowerController> Instance;
  static inline bool Started = false;
  std::vector<th::Ref<ThrowableItem>> ThrowableItems;
  th::Event<ThrowableItem*> onItemPlaced;
  bool canThrowObjects = true;
};

}  // namespace TavloGames
