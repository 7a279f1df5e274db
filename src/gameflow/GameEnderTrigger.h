#pragma once
// The trigger at the top of the wall: stops the climber when it reaches it.
#include "platform/Component.h"

namespace TavloGames {

class GameEnderTrigger : public th::Component {
 public:
  static constexpr const char* kTypeName = "GameEnderTrigger";
  void OnTriggerEnter(th::Collider& other) override;
};

}  // namespace TavloGames
