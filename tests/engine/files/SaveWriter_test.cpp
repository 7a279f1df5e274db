/*
 * Drives a SaveWriter with a recording callback in place of a disk. Submit() hands over a table,
 * the callback runs on another thread and notes its level, and Wait() returns the totals. The
 * fixture's mutex guards the flags both threads use to hold and release a write.
 */
#include "engine/files/SaveWriter.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace th {
namespace {

MemoryStore::Table LevelTable(int level) {
  return {{"Level", MemoryStore::Value{level}}};
}

// A write that can be held at its start, as a slow disk would.
class SaveWriterTest : public testing::Test {
 protected:
  SaveWriter::WriteFn Recorder(bool ok = true) {
    return [this, ok](const MemoryStore::Table& t, std::string& error) {
      std::unique_lock lock(mutex_);
      started_ = true;
      changed_.notify_all();
      // Both waits share one condition variable, hence notify_all and a predicate on each. The
      // wait frees the mutex, so Release() can get in.
      changed_.wait(lock, [this] { return !holding_; });
      written_.push_back(std::get<int>(t.at("Level")));
      if (!ok) error = "disk full";
      return ok;
    };
  }
  void WaitUntilStarted() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return started_; });
  }
  void Release() {
    std::lock_guard lock(mutex_);
    holding_ = false;
    changed_.notify_all();
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  bool holding_ = false, started_ = false;
  std::vector<int> written_;
};

TEST_F(SaveWriterTest, SnapshotsWaitingBehindASlowWriteCollapseIntoTheLatest) {
  holding_ = true;
  SaveWriter writer(Recorder());
  writer.Submit(LevelTable(1));
  // Without this, snapshot 1 could be replaced before its write began, and the list would lack the
  // 1.
  WaitUntilStarted();
  for (int level = 2; level <= 50; ++level) writer.Submit(LevelTable(level));
  Release();
  const SaveWriter::Results r = writer.Wait();
  EXPECT_EQ(written_, (std::vector<int>{1, 50}));
  EXPECT_EQ(r.written, 2);
  EXPECT_EQ(r.failed, 0);
  EXPECT_TRUE(r.lastOk);
}

TEST_F(SaveWriterTest, StoppingWritesTheLastSnapshotFirst) {
  holding_ = true;
  {
    SaveWriter writer(Recorder());
    writer.Submit(LevelTable(1));
    WaitUntilStarted();
    writer.Submit(LevelTable(2));
    // Has to precede the closing brace: the destructor still has snapshot 2 to write, and a held
    // first write would never let it finish.
    Release();
  }
  EXPECT_EQ(written_, (std::vector<int>{1, 2}));
}

TEST_F(SaveWriterTest, FailuresAreCountedWithTheirReason) {
  SaveWriter writer(Recorder(false));
  writer.Submit(LevelTable(1));
  SaveWriter::Results r = writer.Wait();
  EXPECT_FALSE(r.lastOk);
  EXPECT_EQ(r.failed, 1);
  EXPECT_EQ(r.lastError, "disk full");
  // Waiting with nothing submitted returns at once with the same results.
  r = writer.Wait();
  // Still 1, so Wait() neither resets the totals nor counts a failure twice.
  EXPECT_EQ(r.failed, 1);
}

}  // namespace
}  // namespace th
