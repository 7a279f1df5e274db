#pragma once
// Runs a program to its end with its output captured, for tests of the real
// toehold binary.
#include <filesystem>
#include <string>
#include <vector>

namespace th::test {

struct ProcessResult {
  int exitCode = -1;  // -1 when it did not exit normally or could not start
  std::string out, err;
};

// Runs args[0] with args; stdout and stderr go through files in `dir`. The
// environment is this process's, less every variable named in `unset`, plus
// `extra` ("NAME=value" entries).
ProcessResult RunProcess(const std::filesystem::path& dir, const std::vector<std::string>& args,
                         const std::vector<std::string>& unset, const std::vector<std::string>& extra = {});

// The full path of `program` found on PATH, or "" (say, xvfb-run not installed).
std::string FindInPath(const std::string& program);

// Where this test process's xvfb-run starts looking for a free display, as a
// `-n` value. Tests run in parallel, and two xvfb-run searching from the same
// number can both take it, so each process starts from its own.
std::string XvfbFirstServer();

// The value of a summary's "name: value" line, or "<none>".
std::string SummaryLine(const std::string& out, const std::string& name);

}  // namespace th::test
