/*
 * Tries for an exclusive flock as the object is built and drops it on destruction. The attempt
 * ends as held, taken by another process, or failed, and problem_ explains the last two.
 */
#include "engine/files/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

namespace th {

FileLock::FileLock(std::filesystem::path path) : path_(std::move(path)) {
  fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd_ < 0) {
    problem_ = std::string("cannot open it: ") + std::strerror(errno);
    return;
  }
  if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
    const int err = errno;
    if (err != EWOULDBLOCK) {
      problem_ = std::string("cannot lock it: ") + std::strerror(err);
      return;
    }
    takenByOther_ = true;
    char pid[32] = {};
    // The file can be empty if its holder has not written its pid yet; the message then names no
    // process.
    const ssize_t n = ::pread(fd_, pid, sizeof pid - 1, 0);
    std::string who = n > 0 ? std::string(pid, static_cast<size_t>(n)) : std::string();
    while (!who.empty() && (who.back() == '\n' || who.back() == ' ')) who.pop_back();
    problem_ = who.empty() ? "held by another process" : "held by process " + who;
    return;
  }
  held_ = true;
  // The file is emptied first: "99" written over "12345" would otherwise leave digits of the old
  // pid behind.
  const std::string pid = std::to_string(::getpid()) + "\n";
  // Only a hint for the message above, so a failure here does not matter.
  [[maybe_unused]] const bool hinted =
      ::ftruncate(fd_, 0) == 0 && ::pwrite(fd_, pid.data(), pid.size(), 0) == static_cast<ssize_t>(pid.size());
}

FileLock::~FileLock() {
  if (fd_ >= 0) ::close(fd_);  // closing drops the lock
}

}  // namespace th
