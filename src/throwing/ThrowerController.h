#pragma once
// Turns the player's taps into thrown handholds and keeps the list of placed
// ones that the climber picks its next hold from. One per level scene.
#include <vector>

#include "platform/Component.h"
#include "platform/Event.h"
#include "platform/Math.h"
#include "platform/Physics.h"
#include "platform/Ref.h"
#include "platform/Routine.h"
#include "throwing/ThrowableItem.h"

namespace th {
class TypeRegistry;
}

class Enemy;
class Spider;

namespace th {
class GameObject;
}

namespace TavloGames {

void RegisterThrowingTypes(th::TypeRegistry& r);

class ThrowerController : public th::Component {
 public:
  static constexpr const char* kTypeName = "ThrowerController";

  static inline th::Ref<ThrowerController> Instance;

  // Kept for level data; the handhold template comes from ItemPrefabGetter.
  th::Ref<ThrowableItem> ThrowableItemPrefab;
  // Depth and rotation of every new handhold; deactivated at creation.
  th::ObjectRef ThrowableItemSpawnPosition;
  int rayLayerMask = th::Physics::kAllLayers;
  // Raised with the hit point of every throw.
  th::Event<th::Vec3> onMouseDown;
  // Raised after a placed handhold joined ThrowableItems.
  th::Event<ThrowableItem*> onItemPlaced;
  th::Vec3 lastItemPosition{0, 0, 0};
  int totalThrowedItemCount = 0;
  // Cleared at every throw, set again by the climber when a hold completes.
  bool canThrowObjects = true;
  // Placed handholds on offer, in placement order; may hold one twice.
  std::vector<th::Ref<ThrowableItem>> ThrowableItems;
  float clickInterval = 0.4f;
  float lastItemTime = 0;
  static inline bool Started = false;
  float z = 0;  // kept for level data

  void OnCreated() override;
  void OnFrame() override;
  void OnDestroyed() override;

  void HittedSpiderWrongly(ThrowableItem* item, Spider* spider);
  // Takes out the first entry for the item, if any.
  void RemoveItem(ThrowableItem* item);

  // The enemy a collider of its ragdoll belongs to: the nearest ancestor
  // (itself included) with an active-ragdoll controller, then the first Enemy
  // on that one's parent or below it. Null when there is none.
  static Enemy* FindEnemy(th::GameObject& hitObject);

 private:
  friend void RegisterThrowingTypes(th::TypeRegistry& r);
  void MouseDown(const th::Vec3& rayOrigin, const th::Vec3& position, const th::RaycastHit& hitInfo);
  void ItemPlaced(ThrowableItem* item);
  th::Routine asd(th::Vec3 point, th::Vec3 endPoint);
};

}  // namespace TavloGames
