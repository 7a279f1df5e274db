#include "app/GameSession.h"

#include "app/GameTypes.h"
#include "engine/core/World.h"
#include "gameflow/Data.h"
#include "gameflow/GameManager.h"
#include "platform/Analytics.h"
#include "platform/Haptics.h"
#include "platform/Social.h"

namespace th {

GameSession::GameSession(World& world, const std::filesystem::path& dataDir)
    : world_(world), ui_(world), analytics_(dataDir / DesktopAnalytics::kFileName), social_(world) {
  TavloGames::RegisterGameTypes();
  Haptics::SetBackend(&haptics_);
  Analytics::SetBackend(&recent_);
  Social::SetBackend(&social_);
  hookId_ = world_.AddStageHook(FrameStage::Render, [this](float) { Watch(); });
}

JsonFileStore::Options GameSession::StoreOptions() {
  return {JsonFileStore::Writes::Deferred, &TavloGames::Data::SavedProblem};
}

GameSession::~GameSession() {
  world_.RemoveStageHook(hookId_);
  Haptics::SetBackend(nullptr);
  Analytics::SetBackend(nullptr);
  Social::SetBackend(nullptr);
}

void GameSession::Watch() {
  // Each level scene's manager makes a new end event; listen to the one of
  // the scene loaded now, and start that scene as still playing.
  auto& ended = TavloGames::GameManager::OnGameEnded;
  if (ended.get() == watchedEvent_) return;
  watchedEvent_ = ended.get();
  result_ = "playing";
  endedAt_ = -1;
  if (ended)
    ended->Add([this](bool win) {
      result_ = win ? "won" : "lost";
      endedAt_ = world_.time().unscaledSinceStart;
    });
}

}  // namespace th
