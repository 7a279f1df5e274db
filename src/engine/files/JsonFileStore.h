#pragma once
// Desktop store: one JSON file, prefs.json, in the data directory.
//
//   {"ints": {"Level": 3}, "floats": {"Gold": 51.0}}
//
// Non-finite floats are written as the strings "NaN", "Infinity" and
// "-Infinity", which JSON numbers cannot hold. Every Save replaces the file
// atomically (temp file, fsync, rename), so a crash leaves the old file or the
// new one, never half of either.
//
// Loading happens in the constructor. A missing file is an empty store. A file
// that cannot be read or is not exactly this shape is logged as an error with
// its path and the reason, moved aside to prefs.json.corrupt-<unix time>
// (with a suffix when that name is taken), and the store starts empty.
#include <filesystem>
#include <string_view>

#include "engine/files/MemoryStore.h"

namespace th {

class JsonFileStore : public KeyValueStore {
 public:
  static constexpr std::string_view kFileName = "prefs.json";

  explicit JsonFileStore(const std::filesystem::path& directory);

  int GetInt(std::string_view key, int def = 0) const override;
  float GetFloat(std::string_view key, float def = 0) const override;
  void SetInt(std::string_view key, int value) override;
  void SetFloat(std::string_view key, float value) override;
  bool HasKey(std::string_view key) const override;
  void DeleteKey(std::string_view key) override;
  void DeleteAll() override;
  bool Save() override;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path tempPath() const;
  // Where a bad file found at load was moved; empty when none was.
  const std::filesystem::path& keptCorruptCopy() const { return keptCorrupt_; }

 private:
  void Load();
  void SetAside(const std::string& reason);

  std::filesystem::path path_;
  MemoryStore values_;
  std::filesystem::path keptCorrupt_;
  // Set when a bad file could not be moved away: saving would destroy it.
  bool blockedByBadFile_ = false;
};

}  // namespace th
