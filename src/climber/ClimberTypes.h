#pragma once
namespace th {
class TypeRegistry;
}

namespace TavloGames {
// The climbing character: its brain, animation, rigging, head and ragdoll.
void RegisterClimberTypes(th::TypeRegistry& r);
}  // namespace TavloGames
