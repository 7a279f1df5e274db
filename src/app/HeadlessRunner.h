#pragma once
// Runs the game without a window: fixed 1/60 s frames, a seeded random
// source, input from an optional script, and a summary on stdout at the end.
#include <iosfwd>

#include "app/CommandLine.h"
#include "app/GameSession.h"
#include "app/RunSummary.h"

namespace th {

class AutoPlayer;
class JsonFileStore;
class ScriptedInput;

class HeadlessRunner {
 public:
  explicit HeadlessRunner(RunOptions options);

  // Sets everything up, loads the scene, runs the frames and prints the
  // summary. Returns the exit code: 0, 1 when something failed to load
  // (the reason is logged), or kExitNotSaved.
  int Run(std::ostream& out);

  // Add lines here before Run.
  RunSummary& summary() { return summary_; }

 private:
  void AddStandardLines();

  RunOptions options_;
  RunSummary summary_;
  const ScriptedInput* input_ = nullptr;  // while Run runs
  const GameSession* session_ = nullptr;  // while Run runs
  const AutoPlayer* bot_ = nullptr;       // while Run runs, with --autoplay
  const JsonFileStore* store_ = nullptr;  // while the summary prints
};

}  // namespace th
