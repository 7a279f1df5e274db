#include "platform/Assets.h"

#include <filesystem>

namespace th::Assets {

namespace {
// Kept absolute: callers pass a joined path on to readers that join
// relative paths again, and a later change of directory must not move it.
std::string AssetsAbsolute(const std::string& directory) {
  std::error_code ec;
  std::filesystem::path p = std::filesystem::absolute(directory, ec);
  return ec ? directory : p.lexically_normal().string();
}

std::string& AssetsRootStorage() {
  static std::string root = AssetsAbsolute("assets");
  return root;
}
}  // namespace

const std::string& Root() {
  return AssetsRootStorage();
}

void SetRoot(const std::string& directory) {
  AssetsRootStorage() = AssetsAbsolute(directory);
}

std::string Path(std::string_view relative) {
  const std::filesystem::path p(relative);
  if (p.is_absolute()) return p.string();
  return (std::filesystem::path(AssetsRootStorage()) / p).string();
}

}  // namespace th::Assets
