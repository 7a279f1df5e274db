/*
 * Passes sound calls to the installed backend, which is not owned here, and does nothing without
 * one.
 */
#include "platform/Audio.h"

#include <algorithm>

namespace th::Audio {

namespace {
AudioBackend* g_audioBackend = nullptr;
// Backends receive volumes from 0 to 1 only: 1.5 becomes 1 and -0.2 becomes 0.
float Clamped(float volume) {
  return std::clamp(volume, 0.0f, 1.0f);
}
}  // namespace

void Play(std::string_view sound, float volume) {
  if (g_audioBackend) g_audioBackend->Play(sound, Clamped(volume));
}
void PlayLoop(std::string_view sound, float volume) {
  if (g_audioBackend) g_audioBackend->PlayLoop(sound, Clamped(volume));
}
void StopLoop(std::string_view sound) {
  if (g_audioBackend) g_audioBackend->StopLoop(sound);
}

AudioBackend* SetBackend(AudioBackend* backend) {
  AudioBackend* previous = g_audioBackend;
  g_audioBackend = backend;
  return previous;
}

AudioBackend* Backend() {
  return g_audioBackend;
}

}  // namespace th::Audio
