/*
 * Lists the game-flow components with the fields and operations that can be reached by name.
 * RegisterGameTypes holds entries for the same types, so a name changed here has to change there
 * too.
 */
#include "gameflow/GameFlowTypes.h"

#include "gameflow/Event.h"
#include "gameflow/GameEnderTrigger.h"
#include "gameflow/GameManager.h"
#include "gameflow/Loader.h"
#include "gameflow/NBSHeadEffector.h"
#include "gameflow/SdkEvent.h"
#include "gameflow/testerasd.h"
#include "platform/TypeRegistry.h"

namespace TavloGames {

void RegisterGameFlowTypes(th::TypeRegistry& r) {
  r.Register<Loader>().Op("LoadSDK", &Loader::LoadSDK).Op("LoadLevel", &Loader::LoadLevel);
  // GameStarted hands the string "GameStartedInvoked" to Invoke, so the spelling here must match
  // it. The method is private; the friend declaration in GameManager lets this function take its
  // address.
  r.Register<GameManager>()
      .Op("PrepareScene", &GameManager::PrepareScene)
      .Op("GameStarted", &GameManager::GameStarted)
      .Op("GameStartedInvoked", &GameManager::GameStartedInvoked)
      .Op("GameEnded", &GameManager::GameEnded)
      .Op("Continue", &GameManager::Continue);
  r.Register<GameEnderTrigger>();
  r.Register<SdkEvent>().Op("InitStart", &SdkEvent::InitStart);
  r.Register<Event>()
      .Field("EventName", &Event::EventName)
      .Field("EventId", &Event::EventId)
      .Field("Value", &Event::Value);
  r.Register<NBSHeadEffector>();
  r.Register<testerasd>().Op("Test", &testerasd::Test);
}

}  // namespace TavloGames
