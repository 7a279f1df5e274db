#pragma once
// What every front end sets up around a world before the game runs in it:
// the game's component types, the UI pass, the feedback services, and a watch
// on how the current level ended. The headless runner and the desktop game
// both run through one, so they set the game up the same way.
#include <filesystem>
#include <string>

#include "app/RecentAnalytics.h"
#include "engine/files/JsonFileStore.h"
#include "engine/services/DesktopAnalytics.h"
#include "engine/services/DesktopHaptics.h"
#include "engine/services/DesktopSocial.h"
#include "engine/ui/UISystem.h"

namespace th {

class World;

class GameSession {
 public:
  // Call before any scene of the game is loaded into `world`.
  GameSession(World& world, const std::filesystem::path& dataDir);
  ~GameSession();
  GameSession(const GameSession&) = delete;
  GameSession& operator=(const GameSession&) = delete;

  // How the front ends open the saved progress: writes leave the frame
  // thread, and a save the game cannot use is set aside.
  static JsonFileStore::Options StoreOptions();

  // "won", "lost" or "playing", for the level scene loaded now.
  const std::string& result() const { return result_; }
  // Unscaled seconds since start when the level scene loaded now ended; < 0 while it plays.
  float endedAt() const { return endedAt_; }
  const DesktopHaptics& haptics() const { return haptics_; }
  // The analytics events as they go out, the last few kept for the F1 overlay.
  const RecentAnalytics& analytics() const { return recent_; }

 private:
  void Watch();

  World& world_;
  UISystem ui_;
  DesktopHaptics haptics_;
  DesktopAnalytics analytics_;
  RecentAnalytics recent_{analytics_};
  DesktopSocial social_;
  int hookId_ = 0;
  const void* watchedEvent_ = nullptr;
  std::string result_ = "playing";
  float endedAt_ = -1;
};

}  // namespace th
