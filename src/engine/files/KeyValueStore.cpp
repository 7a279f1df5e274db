/*
 * Gives the program one current key-value store: the one last passed to SetStore, or a shared
 * in-memory one while that pointer is null.
 */
#include "platform/KeyValueStore.h"

#include "engine/files/MemoryStore.h"

namespace th {
namespace {

KeyValueStore* currentKeyValueStore = nullptr;

MemoryStore& DefaultKeyValueStore() {
  static MemoryStore store;
  return store;
}

}  // namespace

KeyValueStore& Store() {
  return currentKeyValueStore ? *currentKeyValueStore : DefaultKeyValueStore();
}

void SetStore(KeyValueStore* store) {
  currentKeyValueStore = store;
}

}  // namespace th
