#pragma once
namespace th {
class TypeRegistry;
}

namespace TavloGames {
// The scene props and effects: pool, particle stopper, clouds, movers.
void RegisterPropTypes(th::TypeRegistry& r);
}  // namespace TavloGames
