#pragma once
namespace th {
class TypeRegistry;
}

namespace TavloGames {
// The hazards: spiders and snakes, stick enemies, falling objects, conveyors.
void RegisterHazardTypes(th::TypeRegistry& r);
}  // namespace TavloGames
