// A build list, its scene paths checked against the shipped scenes.
#include <cstdint>

#include "engine/files/JsonSceneSource.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  th::fuzz::MuteLog();
  static th::fuzz::ScratchDir dir;
  static const bool ready = [] {
    // No folder is named as the target's own, so each shipped folder is linked and the scene paths
    // in a list can resolve. The list itself is written beside the links.
    th::fuzz::LinkShippedAssets(dir.path(), {});
    return true;
  }();
  (void)ready;
  th::fuzz::WriteFile(dir.path() / "fuzz.json", data, size);
  th::JsonSceneSource source(dir.path());
  if (source.LoadBuildList("fuzz.json"))
    for (int i = 0; i < source.SceneCount(); ++i) (void)source.ScenePath(i);
  return 0;
}
