// An input script given with --script, parsed and then played for two seconds.
#include <cstdint>
#include <string_view>

#include "engine/files/ScriptedInput.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  th::fuzz::MuteLog();
  th::ScriptedInput input;
  std::string error;
  if (!input.Parse(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.json", error)) return 0;
  th::InputState state;
  for (int frame = 1; frame <= 120; ++frame) {
    state.pointerDown = false;
    state.keysDown.reset();
    input.Poll(static_cast<float>(frame) / 60.0f, state);
  }
  return 0;
}
