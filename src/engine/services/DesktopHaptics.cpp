/*
 * Replaces vibration with a log line and a short history, where a ninth preset pushes out the
 * oldest.
 */
#include "engine/services/DesktopHaptics.h"

#include "platform/Log.h"

namespace th {

void DesktopHaptics::Play(HapticPreset preset) {
  Log::Info("haptic: {}", HapticPresetName(preset));
  recent_.push_back(preset);
  if (recent_.size() > kRecentCount) recent_.pop_front();
}

}  // namespace th
