/*
 * Keeps no state: climber and spiders are looked up on each call. Without a climber or hand the
 * spiders still get their Run call, with null; Kill lets the climber die before it stops them.
 */
#include "hazards/SpiderController.h"

#include "climber/Climber.h"
#include "hazards/Spider.h"
#include "platform/Log.h"
#include "platform/Scene.h"

void SpiderController::Triggered() {
  th::Log::Info("Triggered : Spiders");
  Climber* climber = th::Scene::FindFirst<Climber>();
  th::Transform* hand = climber ? climber->GetHand() : nullptr;
  for (Spider* s : spider()) s->Run(hand);
}

void SpiderController::Kill() {
  th::Log::Info("Kill");
  if (Climber* climber = th::Scene::FindFirst<Climber>()) climber->Die();
  for (Spider* s : spider()) s->Stop();
}

std::vector<Spider*> SpiderController::spider() const {
  return gameObject().GetComponentsInChildren<Spider>();
}
