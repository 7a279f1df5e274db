#pragma once
// The F1 window: frame rate and frame times, what the renderer drew, the
// current scene, and the last haptic presets and analytics events. While it
// shows, debug lines are recorded and drawn.
#include <array>
#include <cstddef>

namespace th {

class World;
class DesktopHaptics;
class RecentAnalytics;
class JsonSceneSource;

class DebugOverlay {
 public:
  struct Sources {
    const DesktopHaptics* haptics = nullptr;
    const RecentAnalytics* analytics = nullptr;
    const JsonSceneSource* scenes = nullptr;
  };
  struct DrawStats {
    int drawCalls = 0, instances = 0, culled = 0, particles = 0, lines = 0;
  };

  explicit DebugOverlay(Sources sources) : sources_(sources) {}

  bool visible() const { return visible_; }
  void Toggle();
  // Wall-clock seconds the last frame took, start to start.
  void RecordFrame(float seconds);
  // Inside an ImGui frame.
  void Draw(World& world, const DrawStats& stats);

 private:
  static constexpr size_t kHistory = 120;

  Sources sources_;
  bool visible_ = false;
  std::array<float, kHistory> frameMs_{};
  size_t next_ = 0, count_ = 0;
};

}  // namespace th
