#pragma once
// Saved progress and settings: typed access to the store's keys. Every write
// is saved at once.
#include <string>

namespace th {
class KeyValueStore;
}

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

  // What makes a saved store unusable to the game (a gold total that is not
  // a finite number), or empty when it is fine. The file store sets such a
  // save aside at load.
  static std::string SavedProblem(const th::KeyValueStore& saved);
};

}  // namespace TavloGames
