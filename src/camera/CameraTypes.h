#pragma once
namespace th {
class TypeRegistry;
}

namespace TavloGames {
// The camera that follows the climber.
void RegisterCameraTypes(th::TypeRegistry& r);
}  // namespace TavloGames
