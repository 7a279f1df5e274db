// An animator controller; clip files it names are the shipped ones.
#include <cstdint>
#include <string_view>

#include "engine/animation/AnimatorController.h"
#include "fuzz/FuzzSupport.h"
#include "platform/Assets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  th::fuzz::MuteLog();
  static const bool ready = [] {
    th::Assets::SetRoot(TOEHOLD_ASSETS_DIR);
    return true;
  }();
  (void)ready;
  (void)th::AnimatorController::Parse(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.json");
  return 0;
}
