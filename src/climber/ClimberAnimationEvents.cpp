/*
 * Passes clip events on to the Climber found among the parents, so the animation's timing paces
 * the charge, jump and hold steps. Without a climber the cycle events do nothing. ClimbExitUp
 * closes the run by itself, moving the camera, freeing the spiders and scheduling the end of the
 * game.
 */
#include "climber/ClimberAnimationEvents.h"

#include "camera/CameraFollower.h"
#include "climber/Climber.h"
#include "gameflow/GameManager.h"
#include "hazards/Spider.h"
#include "platform/Animator.h"
#include "platform/Scene.h"

namespace TavloGames {

void ClimberAnimationEvents::OnCreated() {
  climber = gameObject().GetComponentInParent<Climber>();
}

void ClimberAnimationEvents::Charged() {
  if (Climber* c = climber.get()) c->Jump();
}

// Nothing to advance here: the end of Jump's tween calls Hold.
void ClimberAnimationEvents::Jumped() {}

void ClimberAnimationEvents::HoldItem() {
  if (Climber* c = climber.get()) c->AnimateItem();
}

void ClimberAnimationEvents::Holded() {
  if (Climber* c = climber.get()) c->HoldCompleted();
}

void ClimberAnimationEvents::Died() {
  // Camera to the ragdoll, then the ragdoll goes limp: the climber's Ragdoll.
  if (Climber* c = climber.get()) c->Ragdoll();
}

void ClimberAnimationEvents::ClimbExitUp() {
  Climber* c = climber.get();
  if (CameraFollower* camera = CameraFollower::Instance.get()) {
    th::GameObject* head = c ? c->head.get() : nullptr;
    camera->Finisher(head ? &head->transform() : nullptr);
  }
  Invoke("Dance_EndGame", 1.5f);
  // Undoes the speed-up that chained jumps may have left on the animator.
  if (th::Animator* anim = gameObject().GetComponent<th::Animator>()) anim->speed = 1;
  for (Spider* spider : th::Scene::FindAll<Spider>()) spider->EnableRigid();
}

void ClimberAnimationEvents::Dance_EndGame() {
  if (GameManager* manager = GameManager::Instance.get()) manager->GameEnded(true);
}

}  // namespace TavloGames
