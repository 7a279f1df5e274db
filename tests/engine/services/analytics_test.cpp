/*
 * Checks the analytics front end and its desktop backend, which writes events as JSON lines to a
 * file and also logs them. Analytics forwards calls to one installed backend, and the fixture puts
 * the earlier one back after each test. Clocks are passed in where exact output is compared, so
 * time stamps are fixed. The failure tests show that a lost file costs an error line but does not
 * stop the caller.
 */
#include "platform/Analytics.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/services/DesktopAnalytics.h"
#include "engine/services/LogCapture.h"
#include "engine/services/RecordingAnalytics.h"
#include "support/TestTempDir.h"

namespace th {
namespace {

using AnalyticsMs = std::chrono::milliseconds;

// Counts milliseconds from the epoch of system_clock, which is 1970-01-01 UTC.
std::chrono::system_clock::time_point AnalyticsAt(long long ms) {
  return std::chrono::system_clock::time_point{AnalyticsMs{ms}};
}

// A clock that starts at 2026-01-02T02:50:45.678Z and moves 1.5 s per read.
DesktopAnalytics::Clock AnalyticsSteppingClock() {
  // The time lives inside the lambda, hence mutable: each read returns the current value and then
  // moves it on. A copy of the clock would count on its own.
  return [t = 1767322245678LL]() mutable {
    const auto now = AnalyticsAt(t);
    t += 1500;
    return now;
  };
}

class AnalyticsTest : public ::testing::Test {
 protected:
  void TearDown() override { Analytics::SetBackend(previous_); }
  // Call at most once in a test. A second call would overwrite previous_ with the test's own
  // backend, and TearDown would then restore the wrong one.
  void Install(AnalyticsBackend* b) { previous_ = Analytics::SetBackend(b); }
  test::TestTempDir dir;
  LogCapture quiet;  // keeps the services' log lines off the test output

 private:
  AnalyticsBackend* previous_ = nullptr;
};

TEST_F(AnalyticsTest, DesktopAppendsOneJsonLinePerEvent) {
  const auto file = dir / DesktopAnalytics::kFileName;
  DesktopAnalytics desktop(file, AnalyticsSteppingClock());
  Install(&desktop);
  // A second capture, so the checks below see only lines logged from here on.
  LogCapture log;
  Analytics::Initialize();
  Analytics::ProgressionEvent(ProgressionStatus::Start, "5");
  Analytics::ProgressionEvent(ProgressionStatus::Fail, "5");
  Analytics::ProgressionEvent(ProgressionStatus::Complete, "6");
  // The first event carries the clock's starting time, so Initialize must not read the clock; each
  // event reads it once. The file is read while the backend is still alive, so every line must
  // already be flushed.
  EXPECT_EQ(test::ReadWholeFile(file),
            "{\"time\":\"2026-01-02T02:50:45.678Z\",\"status\":\"start\",\"progression\":\"5\"}\n"
            "{\"time\":\"2026-01-02T02:50:47.178Z\",\"status\":\"fail\",\"progression\":\"5\"}\n"
            "{\"time\":\"2026-01-02T02:50:48.678Z\",\"status\":\"complete\",\"progression\":\"6\"}\n");
  EXPECT_TRUE(log.Contains("analytics: progression start 5"));
  EXPECT_TRUE(log.errors().empty());
}

TEST_F(AnalyticsTest, DesktopKeepsEarlierSessionsAndEscapesNames) {
  const auto file = dir / DesktopAnalytics::kFileName;
  test::WriteWholeFile(file, "{\"earlier\":true}\n");
  DesktopAnalytics desktop(file, [] { return AnalyticsAt(0); });
  desktop.Initialize();
  desktop.Initialize();  // again: still one file, nothing repeated
  // Quotes in a name must be escaped or the line would not be valid JSON. The expected text shows
  // each as a backslash and a quote, both escaped once more for C++.
  desktop.ProgressionEvent(ProgressionStatus::Start, "say \"hi\"");
  EXPECT_EQ(test::ReadWholeFile(file),
            "{\"earlier\":true}\n"
            "{\"time\":\"1970-01-01T00:00:00.000Z\",\"status\":\"start\",\"progression\":\"say \\\"hi\\\"\"}\n");
}

// An event sent too early is reported as an error and must not create the file.
TEST_F(AnalyticsTest, DesktopDropsEventsBeforeInitialize) {
  const auto file = dir / DesktopAnalytics::kFileName;
  DesktopAnalytics desktop(file);
  LogCapture log;
  desktop.ProgressionEvent(ProgressionStatus::Start, "1");
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_TRUE(log.ContainsError("'start 1' before Initialize"));
}

TEST_F(AnalyticsTest, DesktopPlaysOnWhenTheFileCannotBeOpened) {
  const auto file = dir / "taken";
  std::filesystem::create_directory(file);  // a folder where the file should go
  DesktopAnalytics desktop(file);
  LogCapture log;
  desktop.Initialize();
  desktop.ProgressionEvent(ProgressionStatus::Start, "1");
  // Only the failed opening counts as an error. The event that follows adds none and still appears
  // in the log.
  ASSERT_EQ(log.errors().size(), 1u);
  EXPECT_NE(log.errors()[0].find(file.string()), std::string::npos) << log.errors()[0];
  EXPECT_TRUE(log.Contains("analytics: progression start 1"));
}

TEST_F(AnalyticsTest, DesktopReportsEveryLostWrite) {
  // On Linux this device opens normally but fails each write as if the disk were full, so the
  // error comes from writing and not from opening.
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  DesktopAnalytics desktop("/dev/full");
  LogCapture log;
  desktop.Initialize();
  desktop.ProgressionEvent(ProgressionStatus::Start, "3");
  desktop.ProgressionEvent(ProgressionStatus::Fail, "3");
  const auto errors = log.errors();
  // One error for each event: the first failed write must not leave the stream in a state that
  // hides the second.
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_NE(errors[0].find("event 'start 3' lost"), std::string::npos) << errors[0];
  EXPECT_NE(errors[1].find("event 'fail 3' lost"), std::string::npos) << errors[1];
}

// The -1 case needs rounding down, not towards zero: it belongs to the last millisecond of 1969.
// The second case falls on a leap day.
TEST(AnalyticsTimeTest, FormatsUtcWithMilliseconds) {
  struct Case {
    long long ms;
    const char* text;
  };
  const std::vector<Case> cases = {
      {0, "1970-01-01T00:00:00.000Z"},
      {1709210096789LL, "2024-02-29T12:34:56.789Z"},
      {-1, "1969-12-31T23:59:59.999Z"},
  };
  for (const Case& c : cases) EXPECT_EQ(DesktopAnalytics::FormatTime(AnalyticsAt(c.ms)), c.text);
}

TEST_F(AnalyticsTest, CallsReachTheInstalledBackendOnly) {
  Install(nullptr);
  Analytics::Initialize();  // nothing installed: nothing to do
  Analytics::ProgressionEvent(ProgressionStatus::Start, "1");
  RecordingAnalytics rec;
  // Set directly and not through Install, which would replace the saved backend with the null set
  // above.
  Analytics::SetBackend(&rec);
  Analytics::Initialize();
  Analytics::ProgressionEvent(ProgressionStatus::Fail, "12");
  EXPECT_EQ(rec.initializeCount, 1);
  // The event sent while no backend was installed is dropped, not kept for the next one, so only
  // "12" is here.
  EXPECT_EQ(rec.events, (std::vector<RecordingAnalytics::Progression>{{ProgressionStatus::Fail, "12"}}));
  EXPECT_STREQ(ProgressionStatusName(ProgressionStatus::Complete), "complete");
}

}  // namespace
}  // namespace th
