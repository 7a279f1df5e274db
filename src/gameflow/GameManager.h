#pragma once
// Runs one level scene from start to end: owns the game-flow events and
// flags, pays the reward and hands over to the loader on continue.
#include <memory>

#include "platform/Component.h"
#include "platform/Event.h"
#include "platform/Ref.h"

namespace th {
class TypeRegistry;
}
namespace TavloGames {
void RegisterGameFlowTypes(th::TypeRegistry& r);
}

namespace TavloGames {

class GameManager : public th::Component {
 public:
  static constexpr const char* kTypeName = "GameManager";

  static inline th::Ref<GameManager> Instance;
  // Created anew with each manager, so no listener outlives its scene.
  static inline std::unique_ptr<th::Event<>> OnGameStarted;
  static inline std::unique_ptr<th::Event<>> OnGoldChanged;
  static inline std::unique_ptr<th::Event<float>> OnGoldAdded;
  static inline std::unique_ptr<th::Event<bool>> OnGameEnded;
  static inline bool IsGamePlaying = false;
  static inline bool IsGamePaused = false;

  void OnCreated() override;
  void OnFirstFrame() override;
  void OnFrame() override;
  void OnDestroyed() override;

  void PrepareScene();
  void GameStarted();
  void GameEnded(bool win);
  void Continue();

 private:
  friend void RegisterGameFlowTypes(th::TypeRegistry& r);
  void GameStartedInvoked();
  void RunStartSteps();
  void ReskinHandholds();
};

}  // namespace TavloGames
