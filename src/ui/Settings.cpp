/*
 * Stores the two switches as integers 1 and 0 in the key-value store. A missing key reads as 0,
 * and so does any value but 1 count as off.
 */
#include "ui/Settings.h"

#include "platform/KeyValueStore.h"

namespace TavloGames {

namespace {
bool ReadSwitch(const char* key) {
  return th::Store().GetInt(key, 0) == 1;
}
void SaveSwitch(const char* key, bool on) {
  th::Store().SetInt(key, on ? 1 : 0);
  th::Store().Save();
}
}  // namespace

bool Settings::Fullscreen() {
  return ReadSwitch("Fullscreen");
}
void Settings::SetFullscreen(bool on) {
  SaveSwitch("Fullscreen", on);
}
bool Settings::ShowFrameRate() {
  return ReadSwitch("ShowFrameRate");
}
void Settings::SetShowFrameRate(bool on) {
  SaveSwitch("ShowFrameRate", on);
}

}  // namespace TavloGames
