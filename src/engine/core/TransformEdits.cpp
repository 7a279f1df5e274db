/*
 * Defines the process-wide edit counter, starting at zero, that Transform::MarkDirty raises.
 */
#include "engine/core/TransformEdits.h"

namespace th::detail {
uint64_t g_transformEdits = 0;
}  // namespace th::detail
