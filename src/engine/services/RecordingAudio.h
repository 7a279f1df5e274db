#pragma once
// Headless and test backend: plays nothing, records every effect asked for
// in order and which loops are running.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/Audio.h"

namespace th {

class RecordingAudio : public AudioBackend {
 public:
  void Play(std::string_view sound, float) override { played.emplace_back(sound); }
  void PlayLoop(std::string_view sound, float) override {
    if (!Looping(sound)) loops.emplace_back(sound);
  }
  void StopLoop(std::string_view sound) override {
    loops.erase(std::remove(loops.begin(), loops.end(), sound), loops.end());
  }
  bool Looping(std::string_view sound) const { return std::find(loops.begin(), loops.end(), sound) != loops.end(); }

  std::vector<std::string> played;
  std::vector<std::string> loops;
};

}  // namespace th
