/*
 * Passes solid contacts and trigger entries, which have a flag apiece, on to the projectile; when
 * no StoneProjectile is found, the contact is dropped.
 */
#include "hazards/CollisionGetter.h"

#include "hazards/StoneProjectile.h"
#include "platform/GameObject.h"

void CollisionGetter::OnCollision(th::Collider& col) {
  if (StoneProjectile* projectile = gameObject().GetComponentInParent<StoneProjectile>()) projectile->Collision(col);
}

void CollisionGetter::OnCollisionEnter(th::Collider& other) {
  if (sendCollisionEvent) OnCollision(other);
}

void CollisionGetter::OnTriggerEnter(th::Collider& other) {
  if (sendTriggerEvent) OnCollision(other);
}
