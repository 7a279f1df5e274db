#pragma once
// Haptic feedback with the platform's standard presets. Nothing else plays:
// no plain vibration where presets are missing, no controller rumble.
namespace th {

enum class HapticPreset {
  Selection,
  Success,
  Warning,
  Failure,
  LightImpact,
  MediumImpact,
  HeavyImpact,
  RigidImpact,
  SoftImpact
};
// "selection", "success", "warning", "failure", "light", "medium", "heavy",
// "rigid", "soft"; "?" for a value outside the enum.
const char* HapticPresetName(HapticPreset preset);

class HapticsBackend {
 public:
  virtual ~HapticsBackend() = default;
  virtual void Play(HapticPreset preset) = 0;
};

namespace Haptics {
// Plays on the installed backend; nothing happens without one. A value
// outside the enum is logged as an error and not played.
void Play(HapticPreset preset);
// Process-wide; null uninstalls. Returns the backend it replaces.
HapticsBackend* SetBackend(HapticsBackend* backend);
HapticsBackend* Backend();
}  // namespace Haptics

}  // namespace th
