/*
 * Turns a game event into one of the platform's haptic presets. The saved setting is read on each
 * call, so switching haptics off silences the next event without any further step.
 */
#include "gameflow/Haptic.h"

#include "gameflow/Data.h"
#include "platform/Haptics.h"

namespace TavloGames {

void Haptic::Vibrate(EventTypes type) {
  if (!Data::Haptic()) return;
  using th::HapticPreset;
  // Two presets serve two events each: SoftImpact for Default and ObjectPlacedFail, Failure for
  // Fail and ObjectHolded. The other events have a preset of their own.
  switch (type) {
    case EventTypes::Default:
      th::Haptics::Play(HapticPreset::SoftImpact);
      break;
    case EventTypes::Start:
      th::Haptics::Play(HapticPreset::MediumImpact);
      break;
    case EventTypes::Win:
      th::Haptics::Play(HapticPreset::Success);
      break;
    case EventTypes::Fail:
      th::Haptics::Play(HapticPreset::Failure);
      break;
    case EventTypes::ObjectThrowed:
      th::Haptics::Play(HapticPreset::Selection);
      break;
    case EventTypes::ObjectPlaced:
      th::Haptics::Play(HapticPreset::LightImpact);
      break;
    case EventTypes::ObjectPlacedFail:
      th::Haptics::Play(HapticPreset::SoftImpact);
      break;
    case EventTypes::ObjectHolded:
      th::Haptics::Play(HapticPreset::Failure);
      break;
    default:
      break;  // outside the table: nothing
  }
}

}  // namespace TavloGames
