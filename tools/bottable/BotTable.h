#pragma once
// The bot's table of the levels: what one bot run said, the runs of a level
// gathered by kind of player, the proof that a level is fair, and the table
// itself as Markdown.
#include <map>
#include <string>
#include <vector>

namespace th::bottable {

// The players each level is tried with: the three skills of the full bot, the
// hazard-blind bot and a player who only presses start.
inline const std::vector<std::string> kPlayers = {"novice", "normal", "expert", "careless", "idle"};

struct RunResult {
  bool ok = false;      // the summary could be read
  std::string error;    // why not
  std::string result;   // "won", "lost" or "playing"
  double endedAt = -1;  // seconds; < 0 when the level did not end
  long taps = 0;
  double gold = 0;
  double climb = 0;
  std::string hazards;
};

// Reads a headless run's summary ("name: value" lines) of an --autoplay run.
RunResult ParseSummary(const std::string& out);

struct LevelRuns {
  int level = 0;
  double climb = 0;
  std::string hazards = "none";
  bool pending = false;                                    // being remade: shown, but its proof does not count
  std::map<std::string, std::vector<RunResult>> byPlayer;  // by kPlayers names

  int Wins(const std::string& player) const;
  int Losses(const std::string& player) const;
  int Runs(const std::string& player) const;
};

// What keeps a level from passing, one line each; empty when it passes:
// the normal bot wins at least 8 runs in 10, the expert every run, the idle
// player none, and where there are hazards the careless bot loses most runs.
// A run that could not be read fails the level.
std::vector<std::string> ProofFailures(const LevelRuns& level);

// One Markdown table row per level.
std::string Table(const std::vector<LevelRuns>& levels);

// The median, or -1 for no values.
double Median(std::vector<double> values);

}  // namespace th::bottable
