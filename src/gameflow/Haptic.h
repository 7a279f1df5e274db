#pragma once
// Plays the haptic preset of a game event unless haptics are switched off.
#include "gameflow/EventTypes.h"

namespace TavloGames {

class Haptic {
 public:
  Haptic() = delete;
  static void Vibrate(EventTypes type);
};

}  // namespace TavloGames
