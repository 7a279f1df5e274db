#pragma once
// Brings the game up from scene 0 and moves it from level to level; the newest
// loader takes over and survives every scene load.
#include "platform/Component.h"
#include "platform/Ref.h"

class Loader : public th::Component {
 public:
  static constexpr const char* kTypeName = "Loader";
  static inline th::Ref<Loader> Instance;

  void OnCreated() override;
  void OnFirstFrame() override;

  void LoadSDK();
  // Loads the saved level, repairing a level below 1 and choosing a replay
  // level once the saved one is past the last scene.
  void LoadLevel();
  int GetLevelCount() const;
  int GetLastLevelIndex() const;
};
