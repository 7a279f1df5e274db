// The bot's table: reading a run's summary, the proof of a level, the table,
// and the tool itself on one level of the shipped build.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "BotTable.h"
#include "support/ProcessRun.h"
#include "support/TestTempDir.h"

namespace th::bottable {
namespace {

// One good summary that the tests below edit by searching for exact pieces of text, so a change
// here has to be made in their search strings too.
const char* const kBotTableSummary =
    "frames: 1052\nscene: 3\nresult: won\nended at: 16.52\nlevel: 2\ngold: 51\nnext random: 0.5\n"
    "taps: 15\nclimb: 9.2\nhazards: snake, enemy left\n";

TEST(BotTableSummary, ReadsTheBotsLines) {
  const RunResult r = ParseSummary(kBotTableSummary);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.result, "won");
  EXPECT_DOUBLE_EQ(r.endedAt, 16.52);
  EXPECT_EQ(r.taps, 15);
  EXPECT_DOUBLE_EQ(r.gold, 51);
  EXPECT_DOUBLE_EQ(r.climb, 9.2);
  // The value is the whole rest of the line; the comma does not split it.
  EXPECT_EQ(r.hazards, "snake, enemy left");
}

TEST(BotTableSummary, ALevelStillPlayingHasNoEnd) {
  std::string out = kBotTableSummary;
  // 11 is the length of the text being replaced, as 15 is on the next line; both have to change
  // along with the summary.
  out.replace(out.find("result: won"), 11, "result: playing");
  out.replace(out.find("ended at: 16.52"), 15, "ended at: -");
  const RunResult r = ParseSummary(out);
  ASSERT_TRUE(r.ok) << r.error;
  // A dash instead of a time is read as a negative number, which stands for a run without an end.
  EXPECT_LT(r.endedAt, 0);
}

struct BrokenSummaryCase {
  const char* name;
  std::string from, to;  // replaced in a good summary
  std::string error;     // part of the message
};
// Test names and failure messages show the case by its name.
void PrintTo(const BrokenSummaryCase& c, std::ostream* os) {
  *os << c.name;
}

class BotTableBrokenSummary : public ::testing::TestWithParam<BrokenSummaryCase> {};

TEST_P(BotTableBrokenSummary, SaysWhatIsWrong) {
  std::string out = kBotTableSummary;
  // The piece to replace must occur in the summary: otherwise find returns npos and replace
  // throws.
  out.replace(out.find(GetParam().from), GetParam().from.size(), GetParam().to);
  const RunResult r = ParseSummary(out);
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find(GetParam().error), std::string::npos) << r.error;
}

INSTANTIATE_TEST_SUITE_P(
    Lines, BotTableBrokenSummary,
    ::testing::Values(BrokenSummaryCase{"NoTaps", "taps: 15\n", "", "no 'taps' line"},
                      BrokenSummaryCase{"OddResult", "result: won", "result: maybe", "unknown result 'maybe'"},
                      BrokenSummaryCase{"EndNotATime", "ended at: 16.52", "ended at: soon", "'ended at'"},
                      BrokenSummaryCase{"TapsNotANumber", "taps: 15", "taps: many", "'taps'"}),
    [](const ::testing::TestParamInfo<BrokenSummaryCase>& info) { return std::string(info.param.name); });

RunResult BotTableRun(const std::string& result) {
  RunResult r;
  r.ok = true;
  r.result = result;
  // Follows the parser: a run still playing has a negative end time. The fixed 20, 14 and 50 come
  // back in the table row tested further down.
  r.endedAt = result == "playing" ? -1 : 20;
  r.taps = 14;
  r.gold = 50;
  return r;
}

// A level whose players won `wins` of their runs and lost the others.
LevelRuns BotTableLevel(int normalWins, int expertWins, int idleWins, int carelessLosses, const std::string& hazards) {
  LevelRuns level;
  level.level = 4;
  level.hazards = hazards;
  // The first count runs get the counted result and the rest the other one: 10 runs with a count
  // of 7, won and lost, give 7 wins followed by 3 losses.
  auto fill = [&](const std::string& player, int runs, int count, const char* counted, const char* other) {
    for (int i = 0; i < runs; ++i) level.byPlayer[player].push_back(BotTableRun(i < count ? counted : other));
  };
  fill("normal", 10, normalWins, "won", "lost");
  fill("expert", 10, expertWins, "won", "lost");
  fill("idle", 3, idleWins, "won", "playing");
  // Counts losses where the other players count wins, so 6 means 6 lost and 4 won.
  fill("careless", 10, carelessLosses, "lost", "won");
  return level;
}

struct ProofCase {
  const char* name;
  int normalWins, expertWins, idleWins, carelessLosses;
  std::string hazards;
  std::string failure;  // empty: the level passes
};
// Test names and failure messages show the case by its name.
void PrintTo(const ProofCase& c, std::ostream* os) {
  *os << c.name;
}

class BotTableProof : public ::testing::TestWithParam<ProofCase> {};

TEST_P(BotTableProof, HoldsTheLevelToItsRules) {
  const ProofCase& c = GetParam();
  const std::vector<std::string> failures =
      ProofFailures(BotTableLevel(c.normalWins, c.expertWins, c.idleWins, c.carelessLosses, c.hazards));
  if (c.failure.empty()) {
    // The message is built only when the check fails, so front() is not called on an empty list.
    EXPECT_TRUE(failures.empty()) << failures.front();
  } else {
    // Exactly one failure: a case that breaks one rule must not set off another.
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures[0].find(c.failure), std::string::npos) << failures[0];
  }
}

// The cases sit on the limits: 8 normal wins pass and 7 do not, 6 careless losses pass and 5 of 10
// are not yet most. With hazards set to none, even 0 careless losses pass.
INSTANTIATE_TEST_SUITE_P(
    Rules, BotTableProof,
    ::testing::Values(ProofCase{"Passes", 8, 10, 0, 6, "spider x2", ""},
                      ProofCase{"NormalWinsTooFew", 7, 10, 0, 6, "spider x2", "normal player must win 8 runs in 10"},
                      ProofCase{"ExpertLosesOnce", 10, 9, 0, 6, "spider x2", "expert player must win every run"},
                      ProofCase{"IdleWins", 10, 10, 1, 6, "spider x2", "idle player must never win"},
                      ProofCase{"CarelessLosesOnlyHalf", 10, 10, 0, 5, "spider x2",
                                "careless player must lose to the hazards most runs (lost 5/10)"},
                      ProofCase{"NoHazardsNoCarelessRule", 10, 10, 0, 0, "none", ""}),
    [](const ::testing::TestParamInfo<ProofCase>& info) { return std::string(info.param.name); });

TEST(BotTableProof, ARunThatCouldNotBeReadFailsTheLevel) {
  LevelRuns level = BotTableLevel(10, 10, 0, 10, "enemy left");
  RunResult broken;
  broken.error = "the game exited with status 256";
  // Replaces one of ten wins, so the expert is left with 9 of 10 and breaks its own rule as well.
  // The unreadable run is reported first.
  level.byPlayer["expert"][3] = broken;
  const std::vector<std::string> failures = ProofFailures(level);
  ASSERT_EQ(failures.size(), 2u);  // the broken run, and the expert's win short of all
  EXPECT_NE(failures[0].find("exited with status 256"), std::string::npos) << failures[0];
}

TEST(BotTableMedian, OfOddEvenAndNone) {
  EXPECT_DOUBLE_EQ(Median({3, 1, 2}), 2);
  // The input is unsorted. With an even count the two middle values are averaged, here 2 and 3; an
  // empty list gives -1.
  EXPECT_DOUBLE_EQ(Median({4, 1, 3, 2}), 2.5);
  EXPECT_DOUBLE_EQ(Median({}), -1);
}

TEST(BotTable, ARowShowsRatesAndTheNormalBotsWins) {
  LevelRuns level = BotTableLevel(9, 10, 0, 7, "spider x2");
  level.climb = 9.2;
  level.pending = true;
  // The nine wins now end once at 10 and eight times at 20. The median stays 20.0 s, where a mean
  // would show about 18.9.
  level.byPlayer["normal"][0].endedAt = 10;  // the other wins end at 20
  const std::string table = Table({level});
  // The careless player's 7 losses appear as 3/10, because the row shows wins for all four
  // players.
  EXPECT_NE(table.find("| 4 (pending) | 9.2 | spider x2 | - | 9/10 | 10/10 | 3/10 | 0/3 | 20.0 s | 14 | 50 |"),
            std::string::npos)
      << table;
}

// The tool end to end on level 1, with one seed.
TEST(BotTableTool, ChecksALevelOfTheShippedBuild) {
  test::TestTempDir tmp;
  const test::ProcessResult r =
      test::RunProcess(tmp.path(), {TOEHOLD_BOT_TABLE, "--levels", "1", "--seeds", "1", "--jobs", "2", "--check"},
                       {"DISPLAY", "WAYLAND_DISPLAY"});
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
  // A pending level would read 1 (pending) in this column, so the match also shows that level 1 is
  // not marked as pending.
  EXPECT_NE(r.out.find("| 1 | "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("every level passes its proof"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace th::bottable
