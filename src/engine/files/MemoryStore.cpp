/*
 * Keeps ints and floats in one table under text keys and tracks whether anything changed since the
 * last Save. Save only counts the call and clears that flag; the values stay in memory.
 */
#include "engine/files/MemoryStore.h"

#include <utility>

namespace th {

int MemoryStore::GetInt(std::string_view key, int def) const {
  auto it = values_.find(key);
  if (it == values_.end()) return def;
  // The stored type must match: after SetFloat("a", 2), GetInt("a", 7) returns 7, not 2. GetFloat
  // treats ints the same way.
  const int* v = std::get_if<int>(&it->second);
  return v ? *v : def;
}

float MemoryStore::GetFloat(std::string_view key, float def) const {
  auto it = values_.find(key);
  if (it == values_.end()) return def;
  const float* v = std::get_if<float>(&it->second);
  return v ? *v : def;
}

void MemoryStore::SetInt(std::string_view key, int value) {
  values_.insert_or_assign(std::string(key), Value{value});
  dirty_ = true;
}

void MemoryStore::SetFloat(std::string_view key, float value) {
  values_.insert_or_assign(std::string(key), Value{value});
  dirty_ = true;
}

bool MemoryStore::HasKey(std::string_view key) const {
  return values_.find(key) != values_.end();
}

void MemoryStore::DeleteKey(std::string_view key) {
  auto it = values_.find(key);
  // Deleting a missing key is not a change, so dirty_ stays as it was.
  if (it == values_.end()) return;
  values_.erase(it);
  dirty_ = true;
}

void MemoryStore::DeleteAll() {
  if (values_.empty()) return;
  values_.clear();
  dirty_ = true;
}

bool MemoryStore::Save() {
  ++saveCount_;
  dirty_ = false;
  return true;
}

void MemoryStore::Replace(Table values) {
  values_ = std::move(values);
  dirty_ = true;
}

}  // namespace th
