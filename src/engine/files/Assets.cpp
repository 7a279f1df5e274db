#include "platform/Assets.h"

#include <filesystem>

namespace th::Assets {

namespace {
std::string& AssetsRootStorage() {
  static std::string root = "assets";
  return root;
}
}  // namespace

const std::string& Root() { return AssetsRootStorage(); }

void SetRoot(std::string directory) { AssetsRootStorage() = std::move(directory); }

std::string Path(std::string_view relative) {
  const std::filesystem::path p(relative);
  if (p.is_absolute()) return p.string();
  return (std::filesystem::path(AssetsRootStorage()) / p).string();
}

}  // namespace th::Assets
