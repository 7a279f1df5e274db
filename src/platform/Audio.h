#pragma once
// Sound output. Sounds are named; the desktop plays assets/sounds/<name>.wav
// through its mixer, a headless run only records what was asked for.
#include <string_view>

namespace th {

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  // A one-shot effect; volume 0..1.
  virtual void Play(std::string_view sound, float volume) = 0;
  // Starts a looping sound unless it is already looping.
  virtual void PlayLoop(std::string_view sound, float volume) = 0;
  virtual void StopLoop(std::string_view sound) = 0;
};

namespace Audio {
// On the installed backend; nothing happens without one.
void Play(std::string_view sound, float volume = 1.0f);
void PlayLoop(std::string_view sound, float volume = 1.0f);
void StopLoop(std::string_view sound);
// Process-wide; null uninstalls. Returns the backend it replaces.
AudioBackend* SetBackend(AudioBackend* backend);
AudioBackend* Backend();
}  // namespace Audio

}  // namespace th
