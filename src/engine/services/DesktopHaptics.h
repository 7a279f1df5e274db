#pragma once
// Haptics on a desktop: nothing vibrates, so each preset played is logged
// ("haptic: success") and the last few are kept for the debug overlay.
#include <cstddef>
#include <deque>
#include <vector>

#include "platform/Haptics.h"

namespace th {

class DesktopHaptics : public HapticsBackend {
 public:
  static constexpr std::size_t kRecentCount = 8;

  void Play(HapticPreset preset) override;
  // Oldest first, at most kRecentCount.
  std::vector<HapticPreset> recent() const { return {recent_.begin(), recent_.end()}; }

 private:
  std::deque<HapticPreset> recent_;
};

}  // namespace th
