#pragma once
// A thread that puts snapshots of the store on disk, so a frame never waits
// for a write and its fsyncs. A snapshot that has not started when a newer one
// arrives is dropped: only the latest state matters.
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "engine/files/MemoryStore.h"

namespace th {

class SaveWriter {
 public:
  // Runs on the writer thread; false with `error` set when the save failed.
  using WriteFn = std::function<bool(const MemoryStore::Table&, std::string& error)>;

  struct Results {
    long written = 0;  // saves that reached the disk
    long failed = 0;   // saves that did not
    bool lastOk = true;
    std::string lastError;
  };

  explicit SaveWriter(WriteFn write);
  // Finishes the snapshot it was given last, then stops.
  ~SaveWriter();
  SaveWriter(const SaveWriter&) = delete;
  SaveWriter& operator=(const SaveWriter&) = delete;

  void Submit(MemoryStore::Table snapshot);
  // Waits until the last snapshot submitted is written (or failed).
  Results Wait();
  Results results() const;

 private:
  void Loop();

  WriteFn write_;
  mutable std::mutex mutex_;
  std::condition_variable wake_, idle_;
  std::optional<MemoryStore::Table> next_;
  bool busy_ = false, stopping_ = false;
  Results results_;
  std::thread thread_;
};

}  // namespace th
