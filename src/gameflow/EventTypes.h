#pragma once

namespace TavloGames {

// Game events with haptic feedback.
enum class EventTypes : int {
  Default = 0,
  Start = 1,
  Win = 2,
  Fail = 3,
  ObjectThrowed = 4,
  ObjectPlaced = 5,
  ObjectPlacedFail = 6,
  ObjectHolded = 7,
};

// Level progression events for analytics.
enum class TavloEventType : int {
  Start = 0,
  Win = 1,
  Fail = 2,
};

}  // namespace TavloGames
