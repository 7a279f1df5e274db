#pragma once
// A count of every transform edit in the process; the physics world compares
// it to skip syncing poses when nothing moved.
#include <cstdint>

namespace th::detail {
extern uint64_t g_transformEdits;
}  // namespace th::detail
