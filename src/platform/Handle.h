#pragma once
#include <cstdint>

namespace th {

// Slot index plus generation: a handle whose slot was reused reads as missing.
struct Handle {
  static constexpr uint32_t kNone = 0xffffffffu;
  uint32_t index = kNone;
  uint32_t generation = 0;
  bool empty() const { return index == kNone; }
  bool operator==(const Handle&) const = default;
};

}  // namespace th
