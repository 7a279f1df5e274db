// A humanoid rig description.
#include <cstdint>
#include <string_view>

#include "fuzz/FuzzSupport.h"
#include "platform/HumanoidRig.h"

// The bytes are parsed straight from memory, so this target needs neither a scratch directory nor
// an assets root.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  th::fuzz::MuteLog();
  (void)th::HumanoidRig::ParseDescription(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.json");
  return 0;
}
