#pragma once
// Saved progress and settings: typed access to the store's keys. Every write
// is saved at once.

namespace TavloGames {

class Data {
 public:
  Data() = delete;

  static int Level();  // "Level", default 1
  static void SetLevel(int value);
  static float Gold();  // "Gold", default 1.0
  static void SetGold(float value);
  static int LevelShow();  // "LevelShow", default 1
  static void SetLevelShow(int value);
  static bool Haptic();  // "Haptic" == 1, default on
  static void SetHaptic(bool on);
  static bool Sound();  // "Sound" == 1, default on
  static void SetSound(bool on);
};

}  // namespace TavloGames
