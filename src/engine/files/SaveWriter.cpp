#include "engine/files/SaveWriter.h"

#include <pthread.h>
#include <sched.h>

#include <utility>

namespace th {

SaveWriter::SaveWriter(WriteFn write) : write_(std::move(write)), thread_([this] { Loop(); }) {}

SaveWriter::~SaveWriter() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

void SaveWriter::Submit(MemoryStore::Table snapshot) {
  {
    std::lock_guard lock(mutex_);
    next_ = std::move(snapshot);
  }
  wake_.notify_one();
}

SaveWriter::Results SaveWriter::Wait() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return !busy_ && !next_; });
  return results_;
}

SaveWriter::Results SaveWriter::results() const {
  std::lock_guard lock(mutex_);
  return results_;
}

void SaveWriter::Loop() {
  // Waking for a save must not preempt the frame thread on its core; a
  // batch thread still gets its share of the CPU, so saves are not starved.
  sched_param batch{};
  pthread_setschedparam(pthread_self(), SCHED_BATCH, &batch);
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return next_ || stopping_; });
    // Stopping still writes what was submitted: nothing is lost at exit.
    if (!next_) return;
    MemoryStore::Table snapshot = std::move(*next_);
    next_.reset();
    busy_ = true;
    lock.unlock();
    std::string error;
    const bool ok = write_(snapshot, error);
    lock.lock();
    busy_ = false;
    if (ok) {
      ++results_.written;
    } else {
      ++results_.failed;
      results_.lastError = std::move(error);
    }
    results_.lastOk = ok;
    if (!next_) idle_.notify_all();
  }
}

}  // namespace th
