/*
 * Tests random numbers in three layers: the Pcg32 bit generator, the RandomMapping functions that
 * turn bits into floats and ints, and the Random front end with its shared seed. The mapping tests
 * feed chosen bit patterns, so the extremes are reached for certain and not by luck. Tests that
 * draw through Random seed it first, because its state carries over from one test to the next.
 */
#include "platform/Random.h"

#include <gtest/gtest.h>

#include <array>
#include <cfloat>
#include <climits>
#include <cstdint>
#include <vector>

#include "engine/services/Pcg32.h"
#include "engine/services/RandomMapping.h"

namespace th {
namespace {

TEST(Pcg32Test, MatchesThePublishedReferenceStream) {
  // First outputs of the reference pcg32 demo seeded with (42, 54).
  Pcg32 gen(42, 54);
  const std::array<std::uint32_t, 6> expected{0xa15c02b7, 0x7b47f409, 0xba1d3330, 0x83d2f293, 0xbfa4784b, 0xcbed606e};
  for (std::uint32_t want : expected) EXPECT_EQ(gen.Next(), want);
}

// The low 8 bits are ignored, which leaves 24, as many as a float holds exactly. So 0xFF still
// gives 0 and 0x100 the first step above it, while 0xFFFFFE00 lies one step below 1.
TEST(RandomMappingTest, UnitCoversZeroToOneInclusive) {
  EXPECT_EQ(RandomMapping::UnitFromBits(0), 0.0f);
  EXPECT_EQ(RandomMapping::UnitFromBits(0xFF), 0.0f);  // below the bits used
  EXPECT_EQ(RandomMapping::UnitFromBits(0xFFFFFFFF), 1.0f);
  EXPECT_EQ(RandomMapping::UnitFromBits(0xFFFFFF00), 1.0f);
  EXPECT_LT(RandomMapping::UnitFromBits(0xFFFFFE00), 1.0f);
  EXPECT_GT(RandomMapping::UnitFromBits(0x100), 0.0f);
  float previous = -1;
  // The counter has 64 bits because a 32-bit one would wrap round before passing the limit and the
  // loop would not end. The stride gives 256 samples, and its low 1 varies the low bits too.
  for (std::uint64_t bits = 0; bits <= 0xFFFFFFFFull; bits += 0x01000001ull) {
    float u = RandomMapping::UnitFromBits(static_cast<std::uint32_t>(bits));
    EXPECT_GE(u, previous);
    previous = u;
  }
}

// a may be greater than b; the test sorts the two before checking bounds.
struct FloatRangeCase {
  float a, b;
};

class RandomFloatRangeTest : public testing::TestWithParam<FloatRangeCase> {};

TEST_P(RandomFloatRangeTest, EndsAreExactAndNothingFallsOutside) {
  const auto [a, b] = GetParam();
  // Exact equality is meant: rounding in a formula such as a + (b - a) * u could miss b slightly
  // or step past it.
  EXPECT_EQ(RandomMapping::FloatBetween(a, b, RandomMapping::UnitFromBits(0)), a);
  EXPECT_EQ(RandomMapping::FloatBetween(a, b, RandomMapping::UnitFromBits(0xFFFFFFFF)), b);
  const float lo = a < b ? a : b, hi = a < b ? b : a;
  for (std::uint64_t bits = 0; bits <= 0xFFFFFFFFull; bits += 0x00FFFF01ull) {
    float v = RandomMapping::FloatBetween(a, b, RandomMapping::UnitFromBits(static_cast<std::uint32_t>(bits)));
    EXPECT_GE(v, lo);
    EXPECT_LE(v, hi);
  }
}

// In the last range b - a overflows to infinity, so a mapping that subtracts first would fail
// there. The range with equal ends must give that one value for all bits.
INSTANTIATE_TEST_SUITE_P(Ranges, RandomFloatRangeTest,
                         testing::Values(FloatRangeCase{0, 1}, FloatRangeCase{1, 1.75f}, FloatRangeCase{0.1f, 0.7f},
                                         FloatRangeCase{-360, 359}, FloatRangeCase{5, -3},  // reversed ends
                                         FloatRangeCase{2.5f, 2.5f}, FloatRangeCase{-FLT_MAX, FLT_MAX}));

// 40000 draws over the four values 8 to 11 average 10000 each, and the limits allow 5 percent
// either way. 12 itself must not appear.
TEST(RandomTest, IntRangeIsHalfOpenAndReachesEveryValue) {
  Random::Seed(7);
  std::array<int, 4> counts{};
  for (int i = 0; i < 40000; ++i) {
    int v = Random::Range(8, 12);
    ASSERT_GE(v, 8);
    ASSERT_LT(v, 12);
    ++counts[static_cast<size_t>(v - 8)];
  }
  // Uniform within a few percent: a fixed seed keeps this exact from run to run.
  for (int c : counts) {
    EXPECT_GT(c, 9500);
    EXPECT_LT(c, 10500);
  }
}

// When the upper bound is not above the lower one, the lower bound comes back, even for reversed
// arguments. A span of one has a single possible result.
TEST(RandomTest, IntRangeWithEmptySpanReturnsLowerBound) {
  Random::Seed(1);
  EXPECT_EQ(Random::Range(5, 5), 5);
  EXPECT_EQ(Random::Range(5, 2), 5);
  EXPECT_EQ(Random::Range(0, 1), 0);
  EXPECT_EQ(Random::Range(-3, -2), -3);
}

TEST(RandomTest, IntRangeAcrossTheWholeIntSpanStaysBelowUpperBound) {
  Pcg32 gen(99);
  bool sawNegative = false, sawPositive = false;
  for (int i = 0; i < 1000; ++i) {
    // The span is 2^32 - 1, too large for an int, so the width has to be worked out in a wider or
    // unsigned type.
    int v = RandomMapping::IntBetween(INT_MIN, INT_MAX, gen);
    EXPECT_LT(v, INT_MAX);
    sawNegative |= v < 0;
    sawPositive |= v > 0;
  }
  EXPECT_TRUE(sawNegative);
  EXPECT_TRUE(sawPositive);
}

// Float and int draws alternate on one generator, so a call that used up a different number of
// bits would shift all later values.
TEST(RandomTest, SameSeedGivesSameMixedSequence) {
  auto draw = [](std::uint64_t seed) {
    Random::Seed(seed);
    std::vector<float> out;
    for (int i = 0; i < 50; ++i) {
      out.push_back(Random::Value());
      out.push_back(Random::Range(-2.0f, 3.0f));
      out.push_back(static_cast<float>(Random::Range(0, 360)));
    }
    return out;
  };
  EXPECT_EQ(draw(1234), draw(1234));
  EXPECT_NE(draw(1234), draw(1235));
}

TEST(RandomTest, SeededSequenceIsPinnedSoReplaysSurviveChanges) {
  // Recorded input scripts replay only if a seed keeps giving these draws.
  Random::Seed(2024);
  std::vector<int> ints;
  for (int i = 0; i < 8; ++i) ints.push_back(Random::Range(0, 100));
  // A change to the seeding, the generator or the integer mapping that alters a draw shows up
  // here. Editing the list to match would give up the existing recordings.
  EXPECT_EQ(ints, (std::vector<int>{82, 99, 91, 69, 15, 31, 73, 74}));
}

TEST(RandomTest, ValueAndFloatRangeStayInBounds) {
  Random::Seed(3);
  for (int i = 0; i < 10000; ++i) {
    float v = Random::Value();
    ASSERT_GE(v, 0.0f);
    ASSERT_LE(v, 1.0f);
    // Unlike the int version, the float range includes its upper end, hence the LE below.
    float r = Random::Range(1.0f, 1.75f);
    ASSERT_GE(r, 1.0f);
    ASSERT_LE(r, 1.75f);
  }
}

}  // namespace
}  // namespace th
