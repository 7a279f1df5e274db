#pragma once
namespace th {
class TypeRegistry;
}

namespace TavloGames {
// The free wall-climbing controller of the stick-driven demo.
void RegisterWallClimbTypes(th::TypeRegistry& r);
}  // namespace TavloGames
