/*
 * Starts a program with its standard output sent into a pipe, collects that output to its end,
 * then reaps the child for its exit status and memory use. The reading must come before the wait:
 * a child with more output than the pipe holds would block, and the parent would wait for it
 * forever.
 */
#include "support/BenchProcess.h"

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

extern char** environ;

namespace th::bench {

BinaryRun RunBinary(const std::vector<std::string>& args) {
  BinaryRun run;
  int fds[2];
  if (pipe(fds) != 0) return run;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // While the parent keeps its own write end open, read cannot report end of file.
  close(fds[1]);
  if (rc != 0) {
    close(fds[0]);
    return run;
  }
  char buffer[4096];
  ssize_t n;
  while ((n = read(fds[0], buffer, sizeof buffer)) > 0) run.output.append(buffer, static_cast<size_t>(n));
  close(fds[0]);
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.childMaxRssKb = usage.ru_maxrss;
  const std::string key = "peak-rss-kb: ";
  if (const size_t at = run.output.find(key); at != std::string::npos)
    run.reportedPeakKb = std::atol(run.output.c_str() + at + key.size());
  return run;
}

}  // namespace th::bench
