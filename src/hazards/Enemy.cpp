/*
 * Switches sticks, blocks and scanners to match one side, and turns the puppet from kinematic to
 * limp on death. Die sets dead, after which Kill does nothing, and schedules the push by name, so
 * the string in Invoke must match the registered one.
 */
#include "hazards/Enemy.h"

#include "climber/Climber.h"
#include "platform/Animator.h"
#include "platform/MeshCollider.h"
#include "platform/Puppet.h"
#include "platform/Rigidbody.h"
#include "platform/Scene.h"

namespace {

constexpr float kEnemyPushDelay = 0.15f;

void EnemySetActive(const th::ObjectRef& ref, bool active) {
  if (th::GameObject* obj = ref.get()) obj->SetActive(active);
}

// A dead enemy's stick no longer collides.
void EnemyDisarmStick(const th::ObjectRef& stick) {
  th::GameObject* obj = stick.get();
  th::MeshCollider* collider = obj ? obj->GetComponent<th::MeshCollider>() : nullptr;
  if (!collider) return;
  // The collider may be switched on again later; as a trigger it would still not block anything.
  collider->setTrigger(true);
  collider->setEnabled(false);
}

}  // namespace

void Enemy::OnCreated() {
  if (th::Animator* a = anim()) a->SetBool("Left", left);
  EnemySetActive(LeftStick, !left);
  EnemySetActive(RightStick, left);
  EnemySetActive(LeftBlock, left);
  EnemySetActive(RightBlock, !left);
  EnemySetActive(rightScanner, left);
  EnemySetActive(leftScanner, !left);
}

void Enemy::OnFirstFrame() {
  OffRagdoll();
}

void Enemy::Kill() {
  if (dead) return;
  if (Climber* climber = th::Scene::FindFirst<Climber>()) climber->Die();
}

void Enemy::Die() {
  for (const th::ObjectRef& obj : offObjects) EnemySetActive(obj, false);
  EnemySetActive(rightScanner, false);
  EnemySetActive(leftScanner, false);
  // Both sticks are disarmed, whichever side is shown.
  EnemyDisarmStick(LeftStick);
  EnemyDisarmStick(RightStick);
  dead = true;
  // The puppet goes active before the push, so the impulse 0.15 s later meets a body that physics
  // already moves.
  GoLimp();
  Invoke("AddTorque", kEnemyPushDelay);
}

void Enemy::OffRagdoll() {
  if (th::Puppet* p = puppet.get()) {
    p->setState(th::PuppetState::Alive);
    p->setMode(th::PuppetMode::Kinematic);
  }
}

void Enemy::OnRagdoll() {
  GoLimp();
  Invoke("AddTorque", kEnemyPushDelay);
}

void Enemy::AddTorque() {
  // Negative z points out of the wall. An impulse is divided by the mass: a Force of 100 gives a
  // body of mass 20 a change of 5 units per second.
  if (th::Rigidbody* body = m_RigidBody.get()) body->AddForce(th::Vec3(0, 0, -Force), th::ForceMode::Impulse);
}

void Enemy::GoLimp() {
  if (th::Puppet* p = puppet.get()) {
    p->setMode(th::PuppetMode::Active);
    p->setState(th::PuppetState::Dead);
  }
}

th::Animator* Enemy::anim() const {
  return gameObject().GetComponent<th::Animator>();
}
