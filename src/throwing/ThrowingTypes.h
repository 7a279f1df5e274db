#pragma once
namespace th {
class TypeRegistry;
}

namespace TavloGames {
// Throwing handholds: the thrower, the handholds, their skins and blocks.
void RegisterThrowingTypes(th::TypeRegistry& r);
}  // namespace TavloGames
