#pragma once
// Slot indices with a generation each, reused through a free list: a handle
// reads as live until its slot is released, never again after, even once the
// index is handed out anew. The caller keeps what lives in each slot.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/Handle.h"

namespace th {

class SlotPool {
 public:
  // New slots take their first generation from `generations`, a counter the
  // caller may share between pools and worlds so that no two slots ever made
  // start alike.
  explicit SlotPool(uint32_t& generations) : generations_(generations) {}

  // A free slot, or a new one at index slotCount() - 1.
  Handle Acquire();
  // The handle stops resolving and its index goes back to the free list.
  void Release(Handle h);
  bool Live(Handle h) const { return h.index < slots_.size() && slots_[h.index] == h.generation; }

  size_t slotCount() const { return slots_.size(); }
  size_t liveCount() const { return slots_.size() - free_.size(); }

 private:
  uint32_t& generations_;
  std::vector<uint32_t> slots_;  // the current generation of each slot
  std::vector<uint32_t> free_;
};

}  // namespace th
