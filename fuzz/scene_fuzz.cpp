// A level scene, checked with the shipped prefabs beside it.
#include <cstdint>

#include "app/GameTypes.h"
#include "engine/files/JsonSceneSource.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  th::fuzz::MuteLog();
  static th::fuzz::ScratchDir dir;
  static const bool ready = [] {
    TavloGames::RegisterGameTypes();
    // "scenes" is made as a real folder, so the level written below stays in the scratch directory
    // instead of passing through a link into the shipped assets.
    th::fuzz::LinkShippedAssets(dir.path(), {"scenes"});
    return true;
  }();
  (void)ready;
  th::fuzz::WriteFile(dir.path() / "scenes/fuzz.json", data, size);
  th::JsonSceneSource source(dir.path());
  (void)source.PrepareFile("scenes/fuzz.json");
  return 0;
}
