/*
 * Follows gameplay feedback from the call that triggers it to the recording fakes of the fixture:
 * vibrations end up in haptics.played, progression in analytics.events, and social start-up in
 * counters. It also covers the lifetime of the SdkEvent instance and the two-stage start-up, where
 * activation waits for initialisation to finish.
 */
#include <gtest/gtest.h>

#include "gameflow/Data.h"
#include "gameflow/Haptic.h"
#include "gameflow/SdkEvent.h"
#include "support/GameFixture.h"

namespace TavloGames {
namespace {

using th::HapticPreset;
using th::ProgressionStatus;
using FeedbackTest = th::test::GameFixture;

TEST_F(FeedbackTest, EveryEventPlaysItsPreset) {
  // Plain numbers instead of enumerator names, so reordering EventTypes shows up as a wrong
  // preset.
  const std::pair<int, HapticPreset> table[] = {
      {0, HapticPreset::SoftImpact}, {1, HapticPreset::MediumImpact}, {2, HapticPreset::Success},
      {3, HapticPreset::Failure},    {4, HapticPreset::Selection},    {5, HapticPreset::LightImpact},
      {6, HapticPreset::SoftImpact}, {7, HapticPreset::Failure},
  };
  for (const auto& [value, preset] : table) {
    // Without this the size check below would fail from the second row on.
    haptics.played.clear();
    Haptic::Vibrate(static_cast<EventTypes>(value));
    ASSERT_EQ(haptics.played.size(), 1u) << value;
    EXPECT_EQ(haptics.played[0], preset) << value;
  }
  // 8 and -1 lie just outside the table's 0 to 7 and must play nothing.
  haptics.played.clear();
  Haptic::Vibrate(static_cast<EventTypes>(8));
  Haptic::Vibrate(static_cast<EventTypes>(-1));
  EXPECT_TRUE(haptics.played.empty());
}

TEST_F(FeedbackTest, HapticsOffPlaysNothingUntilSwitchedOn) {
  Data::SetHaptic(false);
  Haptic::Vibrate(EventTypes::Win);
  EXPECT_TRUE(haptics.played.empty());
  Data::SetHaptic(true);
  Haptic::Vibrate(EventTypes::Win);
  EXPECT_EQ(haptics.played.size(), 1u);
}

TEST_F(FeedbackTest, ProgressionEventsNameTheShownLevel) {
  Data::SetLevelShow(12);
  SdkEvent::Event(TavloEventType::Start);
  SdkEvent::Event(TavloEventType::Fail);
  SdkEvent::Event(TavloEventType::Win);
  // 3 is no known event type here: the expected list has only the three entries before it.
  SdkEvent::Event(static_cast<TavloEventType>(3));
  const std::vector<th::RecordingAnalytics::Progression> expected = {
      {ProgressionStatus::Start, "12"}, {ProgressionStatus::Fail, "12"}, {ProgressionStatus::Complete, "12"}};
  EXPECT_EQ(analytics.events, expected);

  // With this switch on, a Start that was recorded above adds nothing, so the count stays at 3.
  th::Platform::SetEditorOnWindowsForTests(true);
  SdkEvent::Event(TavloEventType::Start);
  EXPECT_EQ(analytics.events.size(), 3u);
}

TEST_F(FeedbackTest, FirstSdkEventWins) {
  SdkEvent* first = world.CreateObject("sdk1").AddComponent<SdkEvent>();
  SdkEvent* second = world.CreateObject("sdk2").AddComponent<SdkEvent>();
  // The reference turns false once the component is destroyed, which the raw pointer could not
  // show.
  th::Ref<SdkEvent> secondRef(second);
  EXPECT_EQ(SdkEvent::Instance.get(), first);
  Frames(1);
  EXPECT_FALSE(secondRef);
}

TEST_F(FeedbackTest, InitStartActivatesOnceSocialIsReady) {
  SdkEvent* sdk = world.CreateObject("sdk").AddComponent<SdkEvent>();
  sdk->InitStart();
  EXPECT_EQ(analytics.initializeCount, 1);
  EXPECT_EQ(social.initializeCount, 1);
  EXPECT_EQ(social.activations, 0);  // only when initialisation finishes
  // The fake holds initialisation open until this call, so the test controls when activation may
  // happen.
  social.FinishInitialization();
  EXPECT_EQ(social.activations, 1);

  sdk->InitStart();  // already initialised: activation at once, no second initialisation
  EXPECT_EQ(social.initializeCount, 1);
  EXPECT_EQ(social.activations, 2);
}

}  // namespace
}  // namespace TavloGames
