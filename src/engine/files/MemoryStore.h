#pragma once
// Store kept in memory only. Used by tests, as the default store, and as the
// value table behind the file store.
#include <map>
#include <string>
#include <string_view>
#include <variant>

#include "platform/KeyValueStore.h"

namespace th {

class MemoryStore : public KeyValueStore {
 public:
  using Value = std::variant<int, float>;
  using Table = std::map<std::string, Value, std::less<>>;

  int GetInt(std::string_view key, int def = 0) const override;
  float GetFloat(std::string_view key, float def = 0) const override;
  void SetInt(std::string_view key, int value) override;
  void SetFloat(std::string_view key, float value) override;
  bool HasKey(std::string_view key) const override;
  void DeleteKey(std::string_view key) override;
  void DeleteAll() override;
  bool Save() override;  // always succeeds

  // For tests: how often Save ran, and whether anything changed since.
  int saveCount() const { return saveCount_; }
  bool hasUnsavedChanges() const { return dirty_; }

  const Table& values() const { return values_; }
  void Replace(Table values);  // counts as a change

 private:
  Table values_;
  int saveCount_ = 0;
  bool dirty_ = false;
};

}  // namespace th
