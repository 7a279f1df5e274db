/*
 * Hides every model before showing the picked one, so going from blockType 2 to 3 can't leave two
 * on; 0 or an out-of-range number leaves all of them hidden.
 */
#include "throwing/Block.h"

#include "platform/GameObject.h"
#include "platform/Log.h"

void Block::BlockChanged() {
  for (const th::ObjectRef& model : Blocks)
    if (th::GameObject* obj = model.get()) obj->SetActive(false);
  if (blockType == 0) return;
  if (blockType < 1 || blockType > static_cast<int>(Blocks.size())) {
    th::Log::Error("Block '{}': blockType {} is outside its {} models", gameObject().name(), blockType, Blocks.size());
    return;
  }
  if (th::GameObject* obj = Blocks[static_cast<size_t>(blockType - 1)].get()) obj->SetActive(true);
}
