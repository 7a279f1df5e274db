// A material asset.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string_view>

#include "engine/files/JsonAsset.h"
#include "engine/render/MaterialLibrary.h"
#include "fuzz/FuzzSupport.h"
#include "platform/Assets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  th::fuzz::MuteLog();
  static const bool ready = [] {
    th::Assets::SetRoot(TOEHOLD_ASSETS_DIR);
    return true;
  }();
  (void)ready;
  nlohmann::json json;
  // Text that does not parse ends here, so the material parser is handed only a complete document.
  // The material below is new for each input, so no values carry over from the last one.
  if (!th::JsonAsset::Parse(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.json", json)) return 0;
  th::Material material("fuzz");
  std::string error;
  (void)th::MaterialLibrary::Parse(json, "fuzz.json", material, error);
  return 0;
}
