#include "gameflow/Data.h"

#include <cmath>

#include "platform/KeyValueStore.h"

namespace TavloGames {

namespace {
void SaveInt(const char* key, int value) {
  th::Store().SetInt(key, value);
  th::Store().Save();
}
}  // namespace

int Data::Level() {
  return th::Store().GetInt("Level", 1);
}
void Data::SetLevel(int value) {
  SaveInt("Level", value);
}

float Data::Gold() {
  return th::Store().GetFloat("Gold", 1.0f);
}
void Data::SetGold(float value) {
  th::Store().SetFloat("Gold", value);
  th::Store().Save();
}

int Data::LevelShow() {
  return th::Store().GetInt("LevelShow", 1);
}
void Data::SetLevelShow(int value) {
  SaveInt("LevelShow", value);
}

// A switch is on only when the stored int is exactly 1.
bool Data::Haptic() {
  return th::Store().GetInt("Haptic", 1) == 1;
}
void Data::SetHaptic(bool on) {
  SaveInt("Haptic", on ? 1 : 0);
}

std::string Data::SavedProblem(const th::KeyValueStore& saved) {
  // Once NaN or infinite, every reward and price would keep it so for good.
  const float gold = saved.GetFloat("Gold", 1.0f);
  if (!std::isfinite(gold)) return "the gold total \"Gold\" must be a finite number, found " + std::to_string(gold);
  return {};
}

bool Data::Sound() {
  return th::Store().GetInt("Sound", 1) == 1;
}
void Data::SetSound(bool on) {
  SaveInt("Sound", on ? 1 : 0);
}

}  // namespace TavloGames
