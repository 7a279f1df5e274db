#pragma once
// Test backend: records every preset played, in order.
#include <vector>

#include "platform/Haptics.h"

namespace th {

class RecordingHaptics : public HapticsBackend {
 public:
  void Play(HapticPreset preset) override { played.push_back(preset); }
  std::vector<HapticPreset> played;
};

}  // namespace th
