#pragma once
// The game's sound effects and its ambient loop, played only while the
// "Sound" setting is on.

namespace TavloGames {

enum class SoundEffect {
  Throw,
  Stick,
  Jump,
  Catch,
  KnockOff,
  EnemyHit,
  Warning,
  Impact,
  Conveyor,
  Fall,
  Win,
  Lose,
  GoldTick,
  Purchase
};

class SoundEffects {
 public:
  SoundEffects() = delete;

  static void Play(SoundEffect effect);
  // Starts the ambient loop when sound is on (again a no-op while it runs).
  static void StartAmbient();
  // After the "Sound" setting changed: starts or stops the ambient loop.
  static void SoundSwitched();
  // The file name under assets/sounds/, without ".wav".
  static const char* Name(SoundEffect effect);
  static constexpr const char* kAmbient = "ambient";
};

}  // namespace TavloGames
