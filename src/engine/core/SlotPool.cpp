/*
 * Hands out slot indices tagged with a generation; Release bumps the generation, so old handles
 * stop matching before Acquire reuses the index.
 */
#include "engine/core/SlotPool.h"

namespace th {

Handle SlotPool::Acquire() {
  if (!free_.empty()) {
    const uint32_t index = free_.back();
    free_.pop_back();
    return Handle{index, slots_[index]};
  }
  slots_.push_back(generations_++);
  return Handle{static_cast<uint32_t>(slots_.size() - 1), slots_.back()};
}

void SlotPool::Release(Handle h) {
  if (!Live(h)) return;
  ++slots_[h.index];
  free_.push_back(h.index);
}

}  // namespace th
