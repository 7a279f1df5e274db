#pragma once
namespace th {
class TypeRegistry;
}

namespace TavloGames {
// The pause menu, the settings panel and the sound hooks of the UI prefab.
void RegisterMenuTypes(th::TypeRegistry& r);
}  // namespace TavloGames
