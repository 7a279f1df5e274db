#pragma once

namespace TavloGames {
// Registers every game component type: name, level-data fields and the
// operations that level data, animation clips and delayed calls reach by name.
// Adding a component means one entry in Roster.cpp (props and the free
// climbing demo register theirs in their own folders). Safe to call twice.
void RegisterGameTypes();
}  // namespace TavloGames
