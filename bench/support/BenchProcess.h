#pragma once
// Runs the built toehold binary from a benchmark and reads back what it said.
#include <string>
#include <vector>

namespace th::bench {

struct BinaryRun {
  int exitCode = -1;         // -1 when it could not start or did not exit normally
  std::string output;        // its standard output
  long reportedPeakKb = -1;  // its own "peak-rss-kb:" summary line (--report-memory), or -1
  long childMaxRssKb = -1;   // the same figure as the kernel reports it to the parent
};

// `args[0]` is the program; the environment is this process's.
BinaryRun RunBinary(const std::vector<std::string>& args);

}  // namespace th::bench
