#pragma once
// Desktop store: one JSON file, prefs.json, in the data directory.
//
//   {"ints": {"Level": 3}, "floats": {"Gold": 51.0}}
//
// Non-finite floats are written as the strings "NaN", "Infinity" and
// "-Infinity", which JSON numbers cannot hold. Every write replaces the file
// atomically (a temp file of its own, fsync, rename, fsync of the directory),
// so a crash leaves the old file or the new one, never half of either; the
// file it replaces is kept as prefs.json.bak.
//
// One running copy owns the directory: the store takes an flock on
// prefs.json.lock for its lifetime. A second store on the same directory
// (another copy of the game) reads the saved progress but never writes: it
// logs why and its Save returns false.
//
// Loading happens in the constructor. A missing file is an empty store. A file
// that cannot be read, is not a regular file, is larger than
// DataFile::kSaveMaxBytes, is nested deeper than kMaxDepth, is not exactly this shape or fails the
// caller's check is logged as an error with its path and the reason, moved
// aside to prefs.json.corrupt-<unix time> (with a suffix when that name is
// taken), and the store starts from prefs.json.bak when that one is good (and
// writes it back as prefs.json at once), else empty.
//
// With Writes::Deferred, Save only notes that the values changed; EndFrame
// (once per frame) hands one snapshot of everything to a writer thread, so the
// writes of one frame reach the disk together and the frame never waits for
// the disk. Flush and the destructor wait until everything is written.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/files/FileLock.h"
#include "engine/files/MemoryStore.h"

namespace th {

class SaveWriter;

class JsonFileStore : public KeyValueStore {
 public:
  static constexpr std::string_view kFileName = "prefs.json";
  // A save nests two deep; anything much deeper is not one.
  static constexpr int kMaxDepth = 16;

  // What makes a well-formed save unusable, or empty when it is fine.
  using Check = std::function<std::string(const KeyValueStore& saved)>;
  enum class Writes { Immediate, Deferred };
  struct Options {
    Writes writes = Writes::Immediate;
    Check check;
  };

  explicit JsonFileStore(const std::filesystem::path& directory);
  JsonFileStore(const std::filesystem::path& directory, Options options);
  ~JsonFileStore() override;
  JsonFileStore(const JsonFileStore&) = delete;
  JsonFileStore& operator=(const JsonFileStore&) = delete;

  int GetInt(std::string_view key, int def = 0) const override;
  float GetFloat(std::string_view key, float def = 0) const override;
  void SetInt(std::string_view key, int value) override;
  void SetFloat(std::string_view key, float value) override;
  bool HasKey(std::string_view key) const override;
  void DeleteKey(std::string_view key) override;
  void DeleteAll() override;
  // Immediate: writes now. Deferred: marks the values for the next EndFrame
  // and returns false only when saving is known to fail (read-only, or the
  // last write did not reach the disk).
  bool Save() override;

  // Deferred only: starts writing what was saved since the last call.
  void EndFrame();
  // Waits for the writer. True when everything saved so far is on disk.
  bool Flush();
  // Why the last save did not reach the disk; empty when it did.
  const std::string& saveProblem() const { return saveProblem_; }

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path backupPath() const;
  std::filesystem::path lockPath() const;
  // Another running copy holds the directory: nothing is ever written.
  bool readOnly() const { return readOnly_; }
  // Where a bad file found at load was moved; empty when none was.
  const std::filesystem::path& keptCorruptCopy() const { return keptCorrupt_; }
  bool restoredFromBackup() const { return restoredFromBackup_; }

 private:
  void Load();
  bool LoadBackup(std::string& note);
  std::string SetAside();
  bool Refused();
  void CollectWriterResults();

  std::filesystem::path path_;
  Options options_;
  FileLock lock_;
  MemoryStore values_;
  std::filesystem::path keptCorrupt_;
  bool readOnly_ = false;
  bool restoredFromBackup_ = false;
  // Set when a bad file could not be moved away: saving would destroy it.
  bool blockedByBadFile_ = false;
  bool refusalLogged_ = false;
  bool pending_ = false;  // saved since the last EndFrame
  bool unsaved_ = false;  // a save has not reached the disk
  long failuresSeen_ = 0;
  std::string saveProblem_;
  std::unique_ptr<SaveWriter> writer_;
};

}  // namespace th
