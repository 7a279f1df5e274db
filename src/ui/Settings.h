#pragma once
// The player's settings that live beside the saved progress: full screen and
// the frame-rate label. Sound and haptics are Data's "Sound" and "Haptic".
// Every write is saved at once.

namespace TavloGames {

class Settings {
 public:
  Settings() = delete;

  static bool Fullscreen();  // "Fullscreen" == 1, default off
  static void SetFullscreen(bool on);
  static bool ShowFrameRate();  // "ShowFrameRate" == 1, default off
  static void SetShowFrameRate(bool on);
};

}  // namespace TavloGames
