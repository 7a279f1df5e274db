/*
 * Passes the entry of a collider tagged "Player" on to the first Climber found in the scene;
 * without a Climber nothing happens.
 */
#include "gameflow/GameEnderTrigger.h"

#include "climber/Climber.h"
#include "platform/Collider.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"

namespace TavloGames {

void GameEnderTrigger::OnTriggerEnter(th::Collider& other) {
  if (!other.gameObject().CompareTag("Player")) return;
  if (Climber* climber = th::Scene::FindFirst<Climber>()) climber->ColliderCollisionedClimbOut();
}

}  // namespace TavloGames
