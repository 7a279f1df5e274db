#include "hazards/CharacterDropper.h"

#include "hazards/Enemy.h"
#include "platform/Collider.h"

void CharacterDropper::OnTriggerEnter(th::Collider& other) {
  Touched(other);
}
void CharacterDropper::OnCollisionEnter(th::Collider& other) {
  Touched(other);
}

void CharacterDropper::Touched(th::Collider& other) {
  // Exactly the climber's body; a tag that merely contains the word is not it.
  if (!other.gameObject().CompareTag("Player")) return;
  if (Enemy* e = enemy()) e->Kill();
}

Enemy* CharacterDropper::enemy() const {
  return gameObject().GetComponentInParent<Enemy>();
}
