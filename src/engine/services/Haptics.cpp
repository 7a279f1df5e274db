/*
 * Checks a preset's range and passes it to the installed backend, which is not owned here; the
 * presets also get short names for logs.
 */
#include "platform/Haptics.h"

#include "platform/Log.h"

namespace th {

namespace {
HapticsBackend* g_hapticsBackend = nullptr;
}  // namespace

const char* HapticPresetName(HapticPreset preset) {
  switch (preset) {
    case HapticPreset::Selection:
      return "selection";
    case HapticPreset::Success:
      return "success";
    case HapticPreset::Warning:
      return "warning";
    case HapticPreset::Failure:
      return "failure";
    case HapticPreset::LightImpact:
      return "light";
    case HapticPreset::MediumImpact:
      return "medium";
    case HapticPreset::HeavyImpact:
      return "heavy";
    case HapticPreset::RigidImpact:
      return "rigid";
    case HapticPreset::SoftImpact:
      return "soft";
  }
  // Reached only by a value cast from outside the enum.
  return "?";
}

namespace Haptics {

void Play(HapticPreset preset) {
  const int value = static_cast<int>(preset);
  // Relies on Selection being the first and SoftImpact the last value; a preset added beyond
  // either is refused. The check comes before the backend test, so a bad value is logged even with
  // no backend.
  if (value < static_cast<int>(HapticPreset::Selection) || value > static_cast<int>(HapticPreset::SoftImpact)) {
    Log::Error("haptics: no preset {}; nothing played", value);
    return;
  }
  if (g_hapticsBackend) g_hapticsBackend->Play(preset);
}

HapticsBackend* SetBackend(HapticsBackend* backend) {
  HapticsBackend* previous = g_hapticsBackend;
  g_hapticsBackend = backend;
  return previous;
}

HapticsBackend* Backend() {
  return g_hapticsBackend;
}

}  // namespace Haptics
}  // namespace th
