#pragma once

namespace th {
// Registers the runtime's own component types (physics, animation, UI...).
// Safe to call more than once.
void RegisterEngineTypes();
}  // namespace th
