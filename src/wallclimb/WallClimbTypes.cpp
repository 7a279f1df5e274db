/*
 * Binds the names of the climbing and walking components' settings, and of the methods that
 * animation clips call, to the members behind them. Only public members can be listed, so running
 * state such as _state stays out.
 */
#include "wallclimb/WallClimbTypes.h"

#include "platform/TypeRegistry.h"
#include "wallclimb/ClimbingController.h"
#include "wallclimb/DemoWalker.h"

namespace TavloGames {

void RegisterWallClimbTypes(th::TypeRegistry& r) {
  // _handPosition is the required one: the first grab and all four climbing moves return at once
  // without it. The Op entries are the clip events; without StartMoveToo a climb down would set
  // its flag and never begin to move.
  r.Register<ClimbingController>()
      .Field("_debug", &ClimbingController::_debug)
      .Field("_jumpForce", &ClimbingController::_jumpForce)
      .Field("_CharacterControllers", &ClimbingController::_CharacterControllers)
      .Field("_wallLayer", &ClimbingController::_wallLayer)
      .Field("_handHoldLayer", &ClimbingController::_handHoldLayer)
      .Field("_handPosition", &ClimbingController::_handPosition)
      .Required()
      .Field("_rayCastTotal", &ClimbingController::_rayCastTotal)
      .Field("X_SPACE_BETWEEN_CAST", &ClimbingController::X_SPACE_BETWEEN_CAST)
      .Field("NUMBER_OF_COLUMN", &ClimbingController::NUMBER_OF_COLUMN)
      .Field("Y_SPACE_BETWEEN_CAST", &ClimbingController::Y_SPACE_BETWEEN_CAST)
      .Field("_cooldownBetweenCast", &ClimbingController::_cooldownBetweenCast)
      .Field("_leftFoot", &ClimbingController::_leftFoot)
      .Field("_rightFoot", &ClimbingController::_rightFoot)
      .Field("_leftHand", &ClimbingController::_leftHand)
      .Field("_rightHand", &ClimbingController::_rightHand)
      .Op("SetLeftHand", &ClimbingController::SetLeftHand)
      .Op("SetRightHand", &ClimbingController::SetRightHand)
      .Op("SetLeftFoot", &ClimbingController::SetLeftFoot)
      .Op("SetRightFoot", &ClimbingController::SetRightFoot)
      .Op("StartMoveToo", &ClimbingController::StartMoveToo);
  r.Register<DemoWalker>().Field("speed", &DemoWalker::speed);
}

}  // namespace TavloGames
