#pragma once
// Receives the climber's keyframed clip events by name and advances the
// climber's cycle; the method names are what the clips call.
#include "platform/Component.h"
#include "platform/GameObject.h"
#include "platform/Ref.h"

class Climber;

namespace TavloGames {

class ClimberAnimationEvents : public th::Component {
 public:
  static constexpr const char* kTypeName = "ClimberAnimationEvents";

  void Charged();
  void Jumped();
  void HoldItem();
  void Holded();
  void Died();
  void ClimbExitUp();
  void Dance_EndGame();

  void OnCreated() override;

 private:
  friend class ClimberAnimationEventsTestAccess;
  th::Ref<Climber> climber;
};

}  // namespace TavloGames
