/*
 * Replaces a file so that its name leads to the old text or the whole new one, not to a
 * half-written mix. Replace writes a temporary beside the target, flushes it, links the old file
 * under a second name if asked, and renames last; renaming before the flush could leave an
 * incomplete file after a power cut. RemoveStaleTemps deletes leftovers by name, whichever process
 * made them, so it must not run during a Replace of the same target.
 */
#include "engine/files/DurableFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <system_error>

namespace th::DurableFile {
namespace fs = std::filesystem;

namespace {

std::atomic<unsigned> durableTempCounter{0};

std::string DurableErrno(int err) {
  return std::strerror(err);
}

bool DurableWriteAll(int fd, std::string_view text) {
  const char* p = text.data();
  size_t left = text.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    // write may take only part of the text, so the loop goes on from where it stopped.
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  return true;
}

fs::path DurableParent(const fs::path& target) {
  return target.has_parent_path() ? target.parent_path() : fs::path(".");
}

// The old file under its second name. Best effort: the new save matters more.
void DurableKeepPrevious(const fs::path& target, const fs::path& previous) {
  // link refuses a name that exists, so the older copy has to go first.
  if (::unlink(previous.c_str()) != 0 && errno != ENOENT) return;
  ::link(target.c_str(), previous.c_str());
}

}  // namespace

fs::path TempPrefix(const fs::path& target) {
  fs::path p = target;
  p += ".tmp-";
  return p;
}

bool Replace(const fs::path& target, std::string_view text, const fs::path& previous, std::string& error) {
  // Process 42 with counter 7 gives "save.tmp-42-7" for "save". Staying in the target's directory
  // keeps the rename within one file system.
  const std::string prefix = TempPrefix(target).string() + std::to_string(::getpid()) + "-";
  fs::path tmp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    tmp = prefix + std::to_string(durableTempCounter.fetch_add(1));
    // O_EXCL: a fresh regular file of our own, never through a link.
    fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0 && errno != EEXIST) break;
  }
  auto fail = [&](const char* step, int err, bool created) {
    if (created) ::unlink(tmp.c_str());
    error = std::string(step) + " " + tmp.string() + ": " + DurableErrno(err);
    return false;
  };
  if (fd < 0) return fail("creating", errno, false);
  if (!DurableWriteAll(fd, text) || ::fsync(fd) != 0) {
    // Saved first, as close and unlink may change errno.
    int err = errno;
    ::close(fd);
    return fail("writing", err, true);
  }
  if (::close(fd) != 0) return fail("closing", errno, true);

  std::error_code ec;
  // symlink_status does not follow links, so a target that is itself a link gets no second name.
  if (!previous.empty() && fs::is_regular_file(fs::symlink_status(target, ec))) DurableKeepPrevious(target, previous);
  if (::rename(tmp.c_str(), target.c_str()) != 0) return fail("renaming", errno, true);
  // Makes the rename itself durable; not every file system can, which is fine.
  int dir = ::open(DurableParent(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

int RemoveStaleTemps(const fs::path& target) {
  const std::string prefix = TempPrefix(target).filename().string();
  // The single fixed name older builds used.
  const std::string legacy = target.filename().string() + ".tmp";
  std::error_code ec;
  int removed = 0;
  for (fs::directory_iterator it(DurableParent(target), ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (!name.starts_with(prefix) && name != legacy) continue;
    // Directories and links with a matching name are left alone.
    if (!fs::is_regular_file(it->symlink_status(ec))) continue;
    if (fs::remove(it->path(), ec)) ++removed;
  }
  return removed;
}

}  // namespace th::DurableFile
