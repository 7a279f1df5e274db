#pragma once
// Persistent progress and settings: ints and floats under case-sensitive text
// keys. A key holds one value of one type: GetInt of a key stored as a float
// (or GetFloat of an int key) returns the default, and writing a key with the
// other type replaces the old value. Writes change memory only; Save puts the
// whole store on disk.
#include <string_view>

namespace th {

class KeyValueStore {
 public:
  virtual ~KeyValueStore() = default;

  virtual int GetInt(std::string_view key, int def = 0) const = 0;
  virtual float GetFloat(std::string_view key, float def = 0) const = 0;
  virtual void SetInt(std::string_view key, int value) = 0;
  virtual void SetFloat(std::string_view key, float value) = 0;
  virtual bool HasKey(std::string_view key) const = 0;  // of either type
  virtual void DeleteKey(std::string_view key) = 0;
  virtual void DeleteAll() = 0;
  // False when the data could not be written (the reason is logged); the
  // values stay in memory either way.
  virtual bool Save() = 0;
};

// The store game code uses. Until SetStore is called it is a process-wide
// in-memory store.
KeyValueStore& Store();
// App and tests only. The store is not owned; nullptr returns to the
// in-memory default.
void SetStore(KeyValueStore* store);

}  // namespace th
