/*
 * Checks that Haptics passes each valid preset to the installed backend and drops anything else. A
 * recording backend shows what arrives and in which order, while the desktop backend is judged by
 * its log lines and its short history. One list of presets and names feeds both kinds of test.
 */
#include "platform/Haptics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/services/DesktopHaptics.h"
#include "engine/services/LogCapture.h"
#include "engine/services/RecordingHaptics.h"

namespace th {
namespace {

// Installs a backend for one test and puts the previous one back.
class HapticsTest : public ::testing::Test {
 protected:
  void TearDown() override { Haptics::SetBackend(previous_); }
  // Call once per test, since a second call would lose the backend that TearDown has to restore.
  void Install(HapticsBackend* b) { previous_ = Haptics::SetBackend(b); }

 private:
  HapticsBackend* previous_ = nullptr;
};

// Built on first use and then shared. A new preset must be added here to be covered, with the
// exact text HapticPresetName returns.
const std::vector<std::pair<HapticPreset, const char*>>& HapticsAllPresets() {
  static const std::vector<std::pair<HapticPreset, const char*>> all = {
      {HapticPreset::Selection, "selection"}, {HapticPreset::Success, "success"},
      {HapticPreset::Warning, "warning"},     {HapticPreset::Failure, "failure"},
      {HapticPreset::LightImpact, "light"},   {HapticPreset::MediumImpact, "medium"},
      {HapticPreset::HeavyImpact, "heavy"},   {HapticPreset::RigidImpact, "rigid"},
      {HapticPreset::SoftImpact, "soft"}};
  return all;
}

TEST_F(HapticsTest, EveryPresetReachesTheBackendInOrder) {
  RecordingHaptics rec;
  Install(&rec);
  std::vector<HapticPreset> expected;
  for (const auto& [preset, name] : HapticsAllPresets()) {
    EXPECT_STREQ(HapticPresetName(preset), name);
    Haptics::Play(preset);
    expected.push_back(preset);
  }
  // Comparing whole lists catches lost, repeated and reordered presets alike.
  EXPECT_EQ(rec.played, expected);
}

TEST_F(HapticsTest, ValueOutsideTheEnumPlaysNothing) {
  RecordingHaptics rec;
  Install(&rec);
  LogCapture log;
  // The two values lie beyond either end of the enum, so checking the upper limit alone would let
  // -1 through.
  Haptics::Play(static_cast<HapticPreset>(9));
  Haptics::Play(static_cast<HapticPreset>(-1));
  EXPECT_TRUE(rec.played.empty());
  EXPECT_TRUE(log.ContainsError("no preset 9"));
  EXPECT_STREQ(HapticPresetName(static_cast<HapticPreset>(9)), "?");
}

// A missing backend is a normal state and not an error, so not even a log line is written.
TEST_F(HapticsTest, WithoutBackendNothingHappens) {
  Install(nullptr);
  LogCapture log;
  Haptics::Play(HapticPreset::Success);
  EXPECT_EQ(Haptics::Backend(), nullptr);
  EXPECT_TRUE(log.lines().empty());
}

// Nine presets and one repeat make ten plays. The log keeps all ten, but recent() holds eight with
// the oldest first: seven from index 2 onwards, then the repeated Selection.
TEST_F(HapticsTest, DesktopLogsEachPresetAndKeepsTheLastEight) {
  DesktopHaptics desktop;
  Install(&desktop);
  LogCapture log;
  const auto& all = HapticsAllPresets();
  for (const auto& [preset, name] : all) Haptics::Play(preset);
  Haptics::Play(HapticPreset::Selection);
  std::vector<std::string> expectedLines;
  for (const auto& [preset, name] : all) expectedLines.push_back(std::string("haptic: ") + name);
  expectedLines.push_back("haptic: selection");
  EXPECT_EQ(log.lines(), expectedLines);
  // Ten played: the first two fell out.
  std::vector<HapticPreset> expectedRecent;
  for (size_t i = 2; i < all.size(); ++i) expectedRecent.push_back(all[i].first);
  expectedRecent.push_back(HapticPreset::Selection);
  EXPECT_EQ(desktop.recent(), expectedRecent);
}

}  // namespace
}  // namespace th
