// A prefab, used by a scene both as an instance and as a template.
#include <cstdint>

#include "app/GameTypes.h"
#include "engine/files/JsonSceneSource.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  th::fuzz::MuteLog();
  static th::fuzz::ScratchDir dir;
  static const bool ready = [] {
    TavloGames::RegisterGameTypes();
    // "scenes" is a real folder here, so the files written below it do not go through a link into
    // the shipped assets.
    th::fuzz::LinkShippedAssets(dir.path(), {"scenes"});
    std::filesystem::create_directory(dir.path() / "scenes/prefabs");
    // This scene is written once and stays fixed; only the prefab it names changes with each
    // input. "two" hangs under "one", which also covers an instance parented to another instance.
    const std::string scene = R"({"objects": [
      {"id": "one", "prefab": "scenes/prefabs/fuzz.json"},
      {"id": "two", "prefab": "scenes/prefabs/fuzz.json", "parent": "one"},
      {"id": "pool", "components": [{"type": "SomePool", "fields": {"PooledObject": "prefab:scenes/prefabs/fuzz.json"}}]}
    ]})";
    th::fuzz::WriteFile(dir.path() / "scenes/uses.json", reinterpret_cast<const uint8_t*>(scene.data()), scene.size());
    return true;
  }();
  (void)ready;
  th::fuzz::WriteFile(dir.path() / "scenes/prefabs/fuzz.json", data, size);
  th::JsonSceneSource source(dir.path());
  (void)source.PrepareFile("scenes/uses.json");
  return 0;
}
