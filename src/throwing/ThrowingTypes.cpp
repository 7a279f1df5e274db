/*
 * Gives the type registry the names of five components with their fields and callable operations.
 * Each name is a string of its own, so renaming a C++ member doesn't change the registered name.
 * Private members such as Items, Blocks and BlockChanged can be bound here because their classes
 * declare this function a friend.
 */
#include "throwing/ThrowingTypes.h"

#include "platform/TypeRegistry.h"
#include "throwing/Block.h"
#include "throwing/ItemPrefabGetter.h"
#include "throwing/ThrowableItem.h"
#include "throwing/ThrowableItemData.h"
#include "throwing/ThrowerController.h"

namespace TavloGames {

void RegisterThrowingTypes(th::TypeRegistry& r) {
  // Required follows the field it applies to, so a field inserted between the two would take it
  // over.
  r.Register<ThrowerController>()
      .Field("ThrowableItemPrefab", &ThrowerController::ThrowableItemPrefab)
      .Field("ThrowableItemSpawnPosition", &ThrowerController::ThrowableItemSpawnPosition)
      .Required()
      .Field("rayLayerMask", &ThrowerController::rayLayerMask)
      .Field("clickInterval", &ThrowerController::clickInterval)
      .Field("z", &ThrowerController::z);
  r.Register<ThrowableItem>()
      .Field("IsEndPoint", &ThrowableItem::IsEndPoint)
      .Field("itemType", &ThrowableItem::itemType)
      .Field("Items", &ThrowableItem::Items)
      .Op("Fall", &ThrowableItem::Fall)
      .Op("Placed", &ThrowableItem::Placed)
      .Op("PlacedCompleted", &ThrowableItem::PlacedCompleted)
      .Op("ChangeItemRuntime", &ThrowableItem::ChangeItemRuntime)
      .Op("ItemChanged_Editor", &ThrowableItem::ItemChanged_Editor);
  // GetHand returns null for an empty anchor, so all four are required; the offsets can be left
  // out and stay 0.
  r.Register<ThrowableItemData>()
      .Field("LeftHand", &ThrowableItemData::LeftHand)
      .Required()
      .Field("RightHand", &ThrowableItemData::RightHand)
      .Required()
      .Field("FarLeftHand", &ThrowableItemData::FarLeftHand)
      .Required()
      .Field("FarRightHand", &ThrowableItemData::FarRightHand)
      .Required()
      .Field("OffsetX", &ThrowableItemData::OffsetX)
      .Field("OffsetY", &ThrowableItemData::OffsetY);
  // A saved skin index picks from ItemPrefab by position, so reordering the entries changes which
  // skin a player's save shows.
  r.Register<ItemPrefabGetter>()
      .Field("ItemPrefab", &ItemPrefabGetter::ItemPrefab)
      .Required()
      .Field("startLineMaterial", &ItemPrefabGetter::startLineMaterial);
  r.Register<Block>()
      .Field("blockType", &Block::blockType)
      .Field("Blocks", &Block::Blocks)
      .Op("BlockChanged", &Block::BlockChanged);
}

}  // namespace TavloGames
