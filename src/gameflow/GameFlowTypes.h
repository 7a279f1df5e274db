#pragma once
namespace th {
class TypeRegistry;
}

namespace TavloGames {
// The game flow: loading, the game manager, events and the level-end trigger.
void RegisterGameFlowTypes(th::TypeRegistry& r);
}  // namespace TavloGames
