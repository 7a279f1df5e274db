#include "wallclimb/WallClimbTypes.h"

#include "platform/TypeRegistry.h"
#include "wallclimb/ClimbingController.h"

namespace TavloGames {

void RegisterWallClimbTypes(th::TypeRegistry& r) { r.Register<ClimbingController>(); }

}  // namespace TavloGames
