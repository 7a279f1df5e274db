#pragma once
namespace th {
class TypeRegistry;
}

namespace TavloGames {
// The panels, counters, shop and tutorial of the UI.
void RegisterUITypes(th::TypeRegistry& r);
}  // namespace TavloGames
