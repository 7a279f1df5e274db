/*
 * Reads the summary text of one game run into a RunResult, then judges and tabulates the runs
 * gathered for each level. ParseSummary does the reading and gives up at the first line that is
 * missing or malformed. ProofFailures and Table both work from a level's byPlayer map through the
 * same counting methods, where a player without an entry simply has zero runs. Median supplies the
 * figures in the last three columns of the table.
 */
#include "BotTable.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>

namespace th::bottable {

namespace {

// The name must open the line, so "gold" does not match "max gold: 3". The first match wins, and
// value is left alone when there is none.
bool BotTableLine(const std::string& out, const std::string& name, std::string& value) {
  std::istringstream in(out);
  const std::string prefix = name + ": ";
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(prefix, 0) == 0) {
      value = line.substr(prefix.size());
      return true;
    }
  }
  return false;
}

// The whole text must be a number: "12.5" passes, while "12.5 s" stops at the space and an empty
// text moves end nowhere, so both fail.
bool BotTableNumber(const std::string& text, double& out) {
  char* end = nullptr;
  out = std::strtod(text.c_str(), &end);
  return end != text.c_str() && *end == '\0';
}

// A player without runs shows "-", which keeps it apart from "0/3", a player who ran and never
// won.
std::string BotTableRate(const LevelRuns& level, const std::string& player) {
  const int runs = level.Runs(player);
  return runs ? fmt::format("{}/{}", level.Wins(player), runs) : std::string("-");
}

}  // namespace

RunResult ParseSummary(const std::string& out) {
  RunResult r;
  std::string result, ended, taps, gold, climb, hazards;
  for (const auto& [name, value] : {std::pair<const char*, std::string*>{"result", &result},
                                    {"ended at", &ended},
                                    {"taps", &taps},
                                    {"gold", &gold},
                                    {"climb", &climb},
                                    {"hazards", &hazards}}) {
    if (!BotTableLine(out, name, *value)) {
      r.error = fmt::format("no '{}' line in the run's summary", name);
      return r;
    }
  }
  if (result != "won" && result != "lost" && result != "playing") {
    r.error = fmt::format("unknown result '{}'", result);
    return r;
  }
  double n = 0;
  // A "-" leaves endedAt at its default of -1, the mark of a level that did not end.
  if (ended != "-" && !BotTableNumber(ended, r.endedAt)) {
    r.error = fmt::format("'ended at' is not a time: '{}'", ended);
    return r;
  }
  if (!BotTableNumber(taps, n)) {
    r.error = fmt::format("'taps' is not a number: '{}'", taps);
    return r;
  }
  r.taps = long(n);
  if (!BotTableNumber(gold, r.gold) || !BotTableNumber(climb, r.climb)) {
    r.error = "'gold' or 'climb' is not a number";
    return r;
  }
  // Set only after every check has passed. A run that failed to parse keeps an empty result, so it
  // counts in Runs but in neither Wins nor Losses.
  r.result = result;
  r.hazards = hazards;
  r.ok = true;
  return r;
}

int LevelRuns::Wins(const std::string& player) const {
  const auto it = byPlayer.find(player);
  if (it == byPlayer.end()) return 0;
  return int(std::count_if(it->second.begin(), it->second.end(), [](const RunResult& r) { return r.result == "won"; }));
}

int LevelRuns::Losses(const std::string& player) const {
  const auto it = byPlayer.find(player);
  if (it == byPlayer.end()) return 0;
  return int(
      std::count_if(it->second.begin(), it->second.end(), [](const RunResult& r) { return r.result == "lost"; }));
}

int LevelRuns::Runs(const std::string& player) const {
  const auto it = byPlayer.find(player);
  return it == byPlayer.end() ? 0 : int(it->second.size());
}

std::vector<std::string> ProofFailures(const LevelRuns& level) {
  std::vector<std::string> failures;
  for (const auto& [player, runs] : level.byPlayer)
    for (const RunResult& r : runs)
      if (!r.ok) failures.push_back(fmt::format("level {}: a {} run failed: {}", level.level, player, r.error));
  auto need = [&](const std::string& player, bool passed, const std::string& rule) {
    if (!passed)
      failures.push_back(
          fmt::format("level {}: the {} player {} (won {})", level.level, player, rule, BotTableRate(level, player)));
  };
  const int normal = level.Runs("normal"), expert = level.Runs("expert");
  // Whole numbers avoid rounding: 8 wins of 10 give 80 >= 80 and pass, 7 give 70 and fail, and of
  // 3 runs all must be won, since 20 < 24. Without the check for runs, 0 >= 0 would pass a level
  // nobody played.
  need("normal", normal > 0 && level.Wins("normal") * 10 >= normal * 8, "must win 8 runs in 10");
  need("expert", expert > 0 && level.Wins("expert") == expert, "must win every run");
  need("idle", level.Runs("idle") > 0 && level.Wins("idle") == 0, "must never win");
  // More than half must be lost: 5 of 10 gives 10 > 10 and fails, 6 passes. A run still "playing"
  // at its end is no loss. The message is built here because need reports wins.
  if (level.hazards != "none") {
    const int careless = level.Runs("careless");
    if (!(careless > 0 && level.Losses("careless") * 2 > careless))
      failures.push_back(fmt::format("level {}: the careless player must lose to the hazards most runs (lost {}/{})",
                                     level.level, level.Losses("careless"), careless));
  }
  return failures;
}

// Taken by value, so sorting leaves the caller's list in its order. An even count averages the
// middle two: 10, 20, 30, 40 gives 25.
double Median(std::vector<double> values) {
  if (values.empty()) return -1;
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::string Table(const std::vector<LevelRuns>& levels) {
  std::string text =
      "| level | climb | hazards | novice | normal | expert | careless | idle | time to win | taps | gold |\n"
      "|---|---|---|---|---|---|---|---|---|---|---|\n";
  for (const LevelRuns& level : levels) {
    // The figures of a win are the normal bot's, the median of its wins.
    std::vector<double> times, taps, gold;
    if (const auto it = level.byPlayer.find("normal"); it != level.byPlayer.end())
      for (const RunResult& r : it->second)
        if (r.result == "won") {
          times.push_back(r.endedAt);
          taps.push_back(double(r.taps));
          gold.push_back(r.gold);
        }
    // Turns Median's -1 for a level without wins into "-". The format arrives as a parameter, so
    // fmt needs runtime() to accept it.
    auto figure = [](double v, const char* format) {
      return v < 0 ? std::string("-") : fmt::format(fmt::runtime(format), v);
    };
    // The cells must stay in the order of the header's eleven columns; the pending mark shares the
    // first cell with the level number.
    text += fmt::format("| {}{} | {:.1f} | {} | {} | {} | {} | {} | {} | {} | {} | {} |\n", level.level,
                        level.pending ? " (pending)" : "", level.climb, level.hazards, BotTableRate(level, "novice"),
                        BotTableRate(level, "normal"), BotTableRate(level, "expert"), BotTableRate(level, "careless"),
                        BotTableRate(level, "idle"), figure(Median(times), "{:.1f} s"), figure(Median(taps), "{:.0f}"),
                        figure(Median(gold), "{:.0f}"));
  }
  return text;
}

}  // namespace th::bottable
