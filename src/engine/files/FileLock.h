#pragma once
// An advisory lock on a file, held for as long as this object lives, so two
// running copies of the game never write one data directory at once. The
// kernel drops the lock when the process ends in any way, kill -9 included.
#include <filesystem>
#include <string>

namespace th {

class FileLock {
 public:
  // Tries once, without waiting. The holder writes its pid into the file so
  // that a copy that finds it taken can say who has it.
  explicit FileLock(std::filesystem::path path);
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  bool held() const { return held_; }
  // Another process holds it (as opposed to a file we could not open).
  bool takenByOther() const { return takenByOther_; }
  // Why it is not held: "held by process 1234", or the error that stopped us.
  const std::string& problem() const { return problem_; }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
  int fd_ = -1;
  bool held_ = false;
  bool takenByOther_ = false;
  std::string problem_;
};

}  // namespace th
