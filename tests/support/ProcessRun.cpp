/*
 * Starts a child process with a rebuilt environment, waits for it to end and reads its captured
 * streams back from two files. The other functions are small lookups: one walks PATH for an
 * executable, one picks a value out of captured text, and one derives a number from the process
 * id. A test can find a program, run it and then search its output.
 */
#include "support/ProcessRun.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "support/TestTempDir.h"

extern char** environ;

namespace th::test {

ProcessResult RunProcess(const std::filesystem::path& dir, const std::vector<std::string>& args,
                         const std::vector<std::string>& unset, const std::vector<std::string>& extra) {
  std::vector<std::string> env;
  // The name is compared together with its "=", so unsetting "HOME" leaves "HOMEPAGE=x" alone.
  // Entries from `extra` are only appended: to replace an inherited variable, name it in `unset`
  // too.
  for (char** e = environ; *e; ++e) {
    const std::string_view var(*e);
    bool drop = false;
    for (const std::string& name : unset) drop = drop || var.rfind(name + "=", 0) == 0;
    if (!drop) env.emplace_back(*e);
  }
  env.insert(env.end(), extra.begin(), extra.end());

  // posix_spawn takes null-terminated arrays of mutable pointers. These point into argStore and
  // env, so neither may change until the spawn returns.
  std::vector<std::string> argStore = args;
  std::vector<char*> argv, envp;
  for (std::string& a : argStore) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  const std::string outPath = (dir / "stdout.txt").string(), errPath = (dir / "stderr.txt").string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  ProcessResult result;
  // Unlike posix_spawnp, this does not search PATH, so args[0] must be a usable path, such as one
  // from FindInPath.
  const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    ADD_FAILURE() << "cannot start " << argv[0];
    return result;
  }
  int status = 0;
  waitpid(pid, &status, 0);
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.out = ReadWholeFile(outPath);
  result.err = ReadWholeFile(errPath);
  return result;
}

std::string SummaryLine(const std::string& out, const std::string& name) {
  const std::string key = name + ": ";
  // Only a line that starts with the key counts, and the first one wins. A last line without a
  // newline is still checked.
  for (size_t at = 0; at < out.size();) {
    const size_t end = out.find('\n', at);
    const std::string line = out.substr(at, end == std::string::npos ? std::string::npos : end - at);
    if (line.rfind(key, 0) == 0) return line.substr(key.size());
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return "<none>";
}

std::string FindInPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  const std::string dirs = path ? path : "";
  // For "/a:/b" the passes cover 0 to 2 and 3 to 5, then `at` is 6 and the loop ends.
  for (size_t at = 0; at <= dirs.size();) {
    const size_t end = std::min(dirs.find(':', at), dirs.size());
    const std::filesystem::path candidate = std::filesystem::path(dirs.substr(at, end - at)) / program;
    if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
    at = end + 1;
  }
  return {};
}

std::string XvfbFirstServer() {
  // Process id 20123 gives 123 + 100 = "223"; results run from 100 to 20099.
  return std::to_string(100 + ::getpid() % 20000);
}

}  // namespace th::test
