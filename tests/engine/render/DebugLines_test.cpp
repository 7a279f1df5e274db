/*
 * Checks what Debug::DrawLine and Debug::DrawRay store and when Debug::Expire drops it again. The
 * recording switch and the list of lines are reached without an object, so every test shares them;
 * the fixture turns recording on before each test and off after it, which also empties the list.
 * Time enters only as the argument of Expire, so the tests never wait on a clock.
 */
#include "engine/render/DebugLines.h"

#include <gtest/gtest.h>

#include "platform/DebugDraw.h"

namespace th {
namespace {

class DebugLinesTest : public testing::Test {
 protected:
  void SetUp() override { Debug::SetRecording(true); }
  void TearDown() override { Debug::SetRecording(false); }
};

const Color kDebugRed{1, 0, 0, 1};

TEST_F(DebugLinesTest, NothingIsKeptWhileNotRecording) {
  Debug::SetRecording(false);
  Debug::DrawLine({0, 0, 0}, {1, 1, 1}, kDebugRed, 10);
  Debug::DrawRay({0, 0, 0}, {0, 1, 0}, kDebugRed);
  EXPECT_TRUE(Debug::RecordedLines().empty());
}

TEST_F(DebugLinesTest, RecordsLinesAndRaysWithTheirColour) {
  Debug::DrawLine({1, 2, 3}, {4, 5, 6}, kDebugRed, 2);
  Debug::DrawRay({1, 0, -2}, {0, 3, 0}, Color{0, 1, 0, 1});
  const auto& lines = Debug::RecordedLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].a, Vec3(1, 2, 3));
  EXPECT_EQ(lines[0].b, Vec3(4, 5, 6));
  EXPECT_EQ(lines[0].color, kDebugRed);
  EXPECT_FLOAT_EQ(lines[0].duration, 2);
  // A ray ends at origin + dir: the direction's length is what is drawn.
  EXPECT_EQ(lines[1].a, Vec3(1, 0, -2));
  EXPECT_EQ(lines[1].b, Vec3(1, 3, -2));
  EXPECT_EQ(lines[1].color, (Color{0, 1, 0, 1}));
}

TEST_F(DebugLinesTest, ZeroAndNegativeDurationsLastOneRenderedFrame) {
  Debug::DrawLine({0, 0, 0}, {1, 0, 0}, kDebugRed, 0);
  Debug::DrawLine({0, 0, 0}, {1, 0, 0}, kDebugRed, -1);
  EXPECT_EQ(Debug::RecordedLines().size(), 2u);  // drawn this frame
  Debug::Expire(5.0f);
  EXPECT_TRUE(Debug::RecordedLines().empty());
}

TEST_F(DebugLinesTest, DurationCountsFromTheFirstFrameThatDrewIt) {
  Debug::Expire(1.0f);  // a frame with nothing in it
  Debug::DrawLine({0, 0, 0}, {0, 1, 0}, kDebugRed, 3);
  Debug::Expire(10.0f);  // first rendered at 10 s, not at the previous frame
  EXPECT_EQ(Debug::RecordedLines().size(), 1u);
  // The line was first rendered at 10 and lasts 3, so it ends at 13 and 12.9 is still inside.
  Debug::Expire(12.9f);
  EXPECT_EQ(Debug::RecordedLines().size(), 1u);
  Debug::DrawLine({0, 0, 0}, {0, 2, 0}, kDebugRed, 1);
  // The first line ends exactly at its limit, 10 + 3. The second, drawn since the last Expire, has
  // its first frame here and so runs to 13 + 1 = 14.
  Debug::Expire(13.0f);
  ASSERT_EQ(Debug::RecordedLines().size(), 1u);
  EXPECT_EQ(Debug::RecordedLines()[0].b, Vec3(0, 2, 0));
  Debug::Expire(14.0f);
  EXPECT_TRUE(Debug::RecordedLines().empty());
}

TEST_F(DebugLinesTest, StoppingRecordingForgetsLines) {
  // A duration this long rules out expiry as the reason the list is empty.
  Debug::DrawLine({0, 0, 0}, {1, 0, 0}, kDebugRed, 100);
  Debug::SetRecording(false);
  Debug::SetRecording(true);
  EXPECT_TRUE(Debug::RecordedLines().empty());
}

}  // namespace
}  // namespace th
