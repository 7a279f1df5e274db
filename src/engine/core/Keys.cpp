/*
 * Translates between keys and their names through one table indexed by the enum value. The search
 * is linear and case-sensitive.
 */
#include <array>
#include <string_view>

#include "platform/Input.h"

namespace th {

namespace {
// The order must match the Key enum. A key added there without a name here leaves a null entry,
// which the comparison in KeyFromName cannot take.
constexpr std::array<const char*, static_cast<size_t>(Key::Count)> kKeyNames = {
    "A",  "B",  "C",  "D",  "E",  "F",  "G",     "H",     "I",      "J",   "K",         "L",    "M",     "N",  "O",
    "P",  "Q",  "R",  "S",  "T",  "U",  "V",     "W",     "X",      "Y",   "Z",         "0",    "1",     "2",  "3",
    "4",  "5",  "6",  "7",  "8",  "9",  "Space", "Enter", "Escape", "Tab", "Backspace", "Left", "Right", "Up", "Down",
    "F1", "F2", "F3", "F4", "F5", "F6", "F7",    "F8",    "F9",     "F10", "F11",       "F12"};
}  // namespace

bool KeyFromName(std::string_view name, Key& out) {
  for (size_t i = 0; i < kKeyNames.size(); ++i)
    if (name == kKeyNames[i]) {
      out = static_cast<Key>(i);
      return true;
    }
  return false;
}

// Values outside the table give "?".
const char* KeyName(Key key) {
  const auto i = static_cast<size_t>(key);
  return i < kKeyNames.size() ? kKeyNames[i] : "?";
}

}  // namespace th
