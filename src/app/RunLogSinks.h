#pragma once
// Where a run's log lines go: errors to stderr, everything to the --log file
// when one is given. The sinks are removed when the run ends.
#include <filesystem>
#include <vector>

namespace th {

class RunLogSinks {
 public:
  RunLogSinks();
  ~RunLogSinks();
  RunLogSinks(const RunLogSinks&) = delete;
  RunLogSinks& operator=(const RunLogSinks&) = delete;

  // False (with the reason on stderr) when the file cannot be opened.
  bool AddFile(const std::filesystem::path& path);

 private:
  std::vector<int> ids_;
};

}  // namespace th
