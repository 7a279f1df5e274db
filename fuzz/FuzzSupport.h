#pragma once
// Shared by the fuzz targets: a scratch directory per process and a log that
// keeps quiet, so a run's speed is the readers' own.
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "platform/Log.h"

namespace th::fuzz {

inline void MuteLog() {
  static const int sink = Log::AddSink([](LogLevel, std::string_view) {});
  (void)sink;
}

// Removed with everything in it when the process ends normally.
class ScratchDir {
 public:
  ScratchDir() {
    std::string templ = (std::filesystem::temp_directory_path() / "toehold-fuzz-XXXXXX").string();
    if (!mkdtemp(templ.data())) abort();
    path_ = templ;
  }
  ~ScratchDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

inline void WriteFile(const std::filesystem::path& path, const uint8_t* data, size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// A scratch assets directory whose folders, but for the ones a target writes
// into, are links to the shipped assets: level files find their prefabs.
inline void LinkShippedAssets(const std::filesystem::path& root, std::initializer_list<const char*> ownFolders) {
  for (const auto& entry : std::filesystem::directory_iterator(TOEHOLD_ASSETS_DIR)) {
    const std::string name = entry.path().filename().string();
    bool own = false;
    for (const char* f : ownFolders) own = own || name == f;
    if (own)
      std::filesystem::create_directory(root / name);
    else if (entry.is_directory())
      std::filesystem::create_directory_symlink(entry.path(), root / name);
  }
}

}  // namespace th::fuzz
