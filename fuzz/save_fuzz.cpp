// The saved-progress file as found on disk at start-up.
#include <cstdint>

#include "engine/files/JsonFileStore.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  th::fuzz::MuteLog();
  static th::fuzz::ScratchDir dir;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path(), ec)) std::filesystem::remove_all(entry, ec);
  th::fuzz::WriteFile(dir.path() / th::JsonFileStore::kFileName, data, size);
  th::JsonFileStore store(dir.path());
  // What the game reads first.
  volatile int level = store.GetInt("Level", 1);
  volatile float gold = store.GetFloat("Gold", 0);
  (void)level;
  (void)gold;
  return 0;
}
