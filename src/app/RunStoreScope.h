#pragma once
// Makes a store the one game code sees for the length of a run.
#include "platform/KeyValueStore.h"

namespace th {

// A run that played to its end but whose progress did not all reach the disk.
inline constexpr int kExitNotSaved = 3;

class RunStoreScope {
 public:
  explicit RunStoreScope(KeyValueStore& store) { SetStore(&store); }
  ~RunStoreScope() { SetStore(nullptr); }
  RunStoreScope(const RunStoreScope&) = delete;
  RunStoreScope& operator=(const RunStoreScope&) = delete;
};

}  // namespace th
