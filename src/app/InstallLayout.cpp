/*
 * Finds the program's folder through the /proc/self/exe link, then tries fixed relative paths
 * beside it for the assets and the desktop module. Failure comes back as an empty path, and an
 * empty folder gives an empty result, so the calls chain without checks between them.
 */
#include "app/InstallLayout.h"

#include <system_error>

namespace th::InstallLayout {

std::filesystem::path ExecutableDir() {
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path() : self.parent_path();
}

std::filesystem::path AssetsFor(const std::filesystem::path& binDir) {
  if (binDir.empty()) return {};
  for (const char* relative : kAssetsBesideBinary) {
    std::error_code ec;
    // Works on the text alone: /opt/bin with ../share/toehold becomes /opt/share/toehold.
    std::filesystem::path dir = (binDir / relative).lexically_normal();
    if (std::filesystem::is_regular_file(dir / "build.json", ec)) return dir;
  }
  return {};
}

std::filesystem::path DesktopModuleFor(const std::filesystem::path& binDir) {
  if (binDir.empty()) return {};
  for (const char* relative : kModuleBesideBinary) {
    std::error_code ec;
    std::filesystem::path file = (binDir / relative).lexically_normal();
    if (std::filesystem::is_regular_file(file, ec)) return file;
  }
  return {};
}

}  // namespace th::InstallLayout
