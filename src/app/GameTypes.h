#pragma once

namespace TavloGames {
// Registers every game component type: name, level-data fields and the
// operations that level data, animation clips and delayed calls reach by name.
// Each game folder registers its own (<Folder>Types.cpp); a new component
// means one entry there. Safe to call twice.
void RegisterGameTypes();
}  // namespace TavloGames
