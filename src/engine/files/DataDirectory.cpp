/*
 * Picks the per-user data directory and makes sure it exists. Resolve feeds the environment to
 * Choose, which only builds a path, then hands the result to Ensure, which works on the disk.
 * Whichever fails leaves its reason in the shared error string for Resolve to log.
 */
#include "engine/files/DataDirectory.h"

#include <cstdlib>
#include <system_error>

#include "platform/Log.h"

namespace th::DataDirectory {
namespace fs = std::filesystem;

std::filesystem::path Choose(std::string_view overrideDir, const char* xdgDataHome, const char* home,
                             std::string& error) {
  if (!overrideDir.empty()) return fs::path(overrideDir);
  if (xdgDataHome && *xdgDataHome && fs::path(xdgDataHome).is_absolute()) return fs::path(xdgDataHome) / "toehold";
  if (home && *home) return fs::path(home) / ".local" / "share" / "toehold";
  error = "no data directory: pass --data-dir, or set XDG_DATA_HOME or HOME";
  return {};
}

bool Ensure(const std::filesystem::path& dir, std::string& error) {
  std::error_code ec;
  if (fs::exists(dir, ec) && !fs::is_directory(dir, ec)) {
    error = "data directory " + dir.string() + " exists but is not a directory";
    return false;
  }
  fs::create_directories(dir, ec);
  // create_directories also returns false when the directory was already there, so its result is
  // ignored and the directory itself is looked at again.
  if (ec || !fs::is_directory(dir, ec)) {
    error =
        "cannot create data directory " + dir.string() + ": " + (ec ? ec.message() : std::string("it did not appear"));
    return false;
  }
  return true;
}

std::optional<std::filesystem::path> Resolve(std::string_view overrideDir) {
  std::string error;
  fs::path dir = Choose(overrideDir, std::getenv("XDG_DATA_HOME"), std::getenv("HOME"), error);
  if (dir.empty() || !Ensure(dir, error)) {
    Log::Error(error);
    return std::nullopt;
  }
  return dir;
}

}  // namespace th::DataDirectory
