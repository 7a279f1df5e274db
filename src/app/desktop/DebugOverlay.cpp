/*
 * Keeps a ring of recent frame times and shows them in an ImGui window with the renderer, scene,
 * haptics and analytics figures. RecordFrame fills the ring whether or not the window is visible,
 * so the graph already has its history when it opens. Toggle switches debug line recording along
 * with the window.
 */
#include "app/desktop/DebugOverlay.h"

#include <imgui.h>

#include <algorithm>

#include "app/RecentAnalytics.h"
#include "engine/core/World.h"
#include "engine/files/JsonSceneSource.h"
#include "engine/render/DebugLines.h"
#include "engine/services/DesktopHaptics.h"
#include "platform/Haptics.h"

namespace th {

void DebugOverlay::Toggle() {
  visible_ = !visible_;
  Debug::SetRecording(visible_);
}

void DebugOverlay::RecordFrame(float seconds) {
  frameMs_[next_] = seconds * 1000.0f;
  // Names the slot to overwrite next, which is the oldest once the ring is full.
  next_ = (next_ + 1) % kHistory;
  count_ = std::min(count_ + 1, kHistory);
}

void DebugOverlay::Draw(World& world, const DrawStats& stats) {
  if (!visible_) return;
  ImGui::SetNextWindowPos(ImVec2(8, 8), ImGuiCond_FirstUseEver);
  ImGui::SetNextWindowBgAlpha(0.8f);
  if (!ImGui::Begin("Debug (F1)", nullptr, ImGuiWindowFlags_AlwaysAutoResize)) {
    // ImGui wants an End for every Begin, even when Begin returns false for a collapsed window.
    ImGui::End();
    return;
  }
  float sum = 0, worst = 0;
  for (size_t i = 0; i < count_; ++i) {
    sum += frameMs_[i];
    worst = std::max(worst, frameMs_[i]);
  }
  const float mean = count_ ? sum / static_cast<float>(count_) : 0;
  // The rate comes from the mean time: 20 ms gives 50 fps. An empty history shows 0 instead of
  // dividing by zero.
  ImGui::Text("%.1f fps   frame %.2f ms (worst %.2f)", mean > 0 ? 1000.0f / mean : 0.0f, mean, worst);
  // Oldest first, as the history wraps.
  std::array<float, kHistory> ordered{};
  // Adding kHistory first keeps the unsigned subtraction from wrapping. After 3 frames, i = 0
  // reads slot 0; with a full ring and next_ at 5 it reads slot 5, the oldest.
  for (size_t i = 0; i < count_; ++i) ordered[i] = frameMs_[(next_ + kHistory - count_ + i) % kHistory];
  ImGui::PlotLines("##frames", ordered.data(), static_cast<int>(count_), 0, nullptr, 0.0f, 33.3f, ImVec2(260, 40));
  ImGui::Text("draws %d  instances %d (culled %d)  particles %d  lines %d", stats.drawCalls, stats.instances,
              stats.culled, stats.particles, stats.lines);

  const int scene = world.ActiveSceneIndex();
  const std::string path = sources_.scenes ? sources_.scenes->ScenePath(scene) : std::string();
  ImGui::Text("scene %d %s   objects %zu", scene, path.c_str(), world.ObjectCount());
  ImGui::Text("time %.2f s   scale %.2f   frame %ld", world.time().sinceStart, world.time().scale,
              world.time().frameCount);

  if (ImGui::CollapsingHeader("Haptics", ImGuiTreeNodeFlags_DefaultOpen)) {
    // A null source and an empty history look the same to the reader.
    if (!sources_.haptics || sources_.haptics->recent().empty()) ImGui::TextDisabled("none yet");
    if (sources_.haptics)
      for (HapticPreset p : sources_.haptics->recent()) ImGui::BulletText("%s", HapticPresetName(p));
  }
  if (ImGui::CollapsingHeader("Analytics", ImGuiTreeNodeFlags_DefaultOpen)) {
    if (!sources_.analytics || sources_.analytics->recent().empty()) ImGui::TextDisabled("none yet");
    if (sources_.analytics)
      for (const std::string& e : sources_.analytics->recent()) ImGui::BulletText("%s", e.c_str());
  }
  ImGui::End();
}

}  // namespace th
