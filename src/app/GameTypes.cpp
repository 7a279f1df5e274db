/*
 * Passes the one shared type registry to eight registration functions, once per process. The
 * static flag is set before the first of them runs, so later calls return without registering
 * anything again.
 */
#include "app/GameTypes.h"

#include "camera/CameraTypes.h"
#include "climber/ClimberTypes.h"
#include "gameflow/GameFlowTypes.h"
#include "hazards/HazardTypes.h"
#include "platform/TypeRegistry.h"
#include "props/PropTypes.h"
#include "throwing/ThrowingTypes.h"
#include "ui/UITypes.h"
#include "wallclimb/WallClimbTypes.h"

namespace TavloGames {

void RegisterGameTypes() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  th::TypeRegistry& r = th::TypeRegistry::Get();
  RegisterGameFlowTypes(r);
  RegisterThrowingTypes(r);
  RegisterClimberTypes(r);
  RegisterCameraTypes(r);
  RegisterHazardTypes(r);
  RegisterUITypes(r);
  RegisterPropTypes(r);
  RegisterWallClimbTypes(r);
}

}  // namespace TavloGames
