/*
 * Plays named effects and one ambient loop at fixed volumes, after checking the saved sound
 * setting. The check is made when a sound starts, so an effect already playing is not stopped by
 * the switch; only the loop is.
 */
#include "gameflow/SoundEffects.h"

#include "gameflow/Data.h"
#include "platform/Audio.h"

namespace TavloGames {

namespace {
constexpr float kEffectVolume = 0.8f;
constexpr float kAmbientVolume = 0.25f;  // under the effects, never over them
}  // namespace

const char* SoundEffects::Name(SoundEffect effect) {
  switch (effect) {
    case SoundEffect::Throw:
      return "throw";
    case SoundEffect::Stick:
      return "stick";
    case SoundEffect::Jump:
      return "jump";
    case SoundEffect::Catch:
      return "catch";
    case SoundEffect::KnockOff:
      return "knock_off";
    case SoundEffect::EnemyHit:
      return "enemy_hit";
    case SoundEffect::Warning:
      return "warning";
    case SoundEffect::Impact:
      return "impact";
    case SoundEffect::Conveyor:
      return "conveyor";
    case SoundEffect::Fall:
      return "fall";
    case SoundEffect::Win:
      return "win";
    case SoundEffect::Lose:
      return "lose";
    case SoundEffect::GoldTick:
      return "gold_tick";
    case SoundEffect::Purchase:
      return "purchase";
  }
  // Reached only by a value outside the enum. The switch has no default, so compilers can warn
  // when a new effect lacks a name.
  return "";
}

void SoundEffects::Play(SoundEffect effect) {
  if (Data::Sound()) th::Audio::Play(Name(effect), kEffectVolume);
}

void SoundEffects::StartAmbient() {
  if (Data::Sound()) th::Audio::PlayLoop(kAmbient, kAmbientVolume);
}

// Call it after the new setting is stored, because it reads the setting back to decide.
void SoundEffects::SoundSwitched() {
  if (Data::Sound())
    StartAmbient();
  else
    th::Audio::StopLoop(kAmbient);
}

}  // namespace TavloGames
