/*
 * Shows one randomly drawn object on creation and lets it fall, spinning, on Send. OnCreated has
 * to run first, since it finds the indicator, body and climber that the other methods use. Send
 * starts two routines: one shifts the warning marker to follow the projectile's x, the other waits
 * until the body is below the climber, then hides the warning and stops the first. A contact with
 * a collider whose tag contains "Player" ends in the climber's Die.
 */
#include "hazards/StoneProjectile.h"

#include <algorithm>
#include <cmath>

#include "climber/Climber.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/Scene.h"
#include "platform/Transform.h"

namespace {

struct ProjectileDifficultyRow {
  float minDrag, maxDrag, scale;
};
// By ProjectileDifficulty.
constexpr ProjectileDifficultyRow kProjectileDifficulties[] = {
    {6.0f, 7.5f, 0.65f}, {5.5f, 6.5f, 0.725f}, {4.5f, 6.0f, 0.8f}, {4.0f, 5.5f, 0.92f}, {2.5f, 4.0f, 1.0f},
};
constexpr int kProjectileObjectCount = 4;
constexpr float kProjectileCentredBelow = 0.17f;  // |x| under this keeps the marker centred
constexpr float kProjectileEdgeX = 1.1f;          // x at which the marker offset is full
constexpr float kProjectileFullOffset = 300.0f;
constexpr float kProjectileWarningRange = 500.0f;

const ProjectileDifficultyRow& ProjectileRowFor(ProjectileDifficulty d) {
  // An out-of-range difficulty is pulled to the nearest row: -1 uses the first and 9 the last.
  const int i = std::clamp(static_cast<int>(d), 0, static_cast<int>(std::size(kProjectileDifficulties)) - 1);
  return kProjectileDifficulties[i];
}

}  // namespace

void StoneProjectile::OnCreated() {
  th::GameObject& self = gameObject();
  if (Objects.size() != kProjectileObjectCount)
    th::Log::Error("StoneProjectile '{}': Objects holds {} objects, expected bag, log, mace and dumbbell", self.name(),
                   Objects.size());

  // Overwrites whatever choice was stored; it must come before EditObjects and the scaling below,
  // which both work on the selected object.
  SelectedObject = static_cast<ProjectileObjets>(th::Random::Range(0, kProjectileObjectCount));
  EditObjects();

  // Found even when the level left it switched off; it stays off until Send.
  offScreenIndicator = self.GetComponentInChildren<th::OffscreenIndicator>(true);
  if (th::OffscreenIndicator* indicator = offScreenIndicator.get())
    indicator->gameObject().SetActive(false);
  else
    th::Log::Error("StoneProjectile '{}': no OffscreenIndicator on it or below it; it falls without a warning",
                   self.name());

  m_RigidBody = self.GetComponent<th::Rigidbody>();
  // The body may sit on a child, so code that needs the falling position reads it from the body.
  if (!m_RigidBody) m_RigidBody = self.GetComponentInChildren<th::Rigidbody>();
  if (!m_RigidBody) th::Log::Error("StoneProjectile '{}': no Rigidbody on it or below it; it cannot fall", self.name());

  m_Climber = th::Scene::FindFirst<Climber>();
  if (!m_Climber) th::Log::Error("StoneProjectile '{}': no Climber in the scene", self.name());

  // Needs the body found above, or the drag would have nowhere to go.
  ChangeDifficulty();
  // Multiplies the scale the object already has: a row scale of 0.8 turns 2 into 1.6. Running it
  // again would shrink the object further.
  if (th::GameObject* shown = GetObject())
    shown->transform().setLocalScale(shown->transform().localScale() * ProjectileRowFor(projectileDifficulty).scale);
}

th::GameObject* StoneProjectile::GetObject() const {
  // A negative selection becomes a huge index here and yields null, as one past the end does.
  const auto index = static_cast<size_t>(SelectedObject);
  return index < Objects.size() ? Objects[index].get() : nullptr;
}

void StoneProjectile::ChangeDifficulty() {
  const ProjectileDifficultyRow& row = ProjectileRowFor(projectileDifficulty);
  // More drag means a slower fall, so the first row is the gentlest and the last the fastest. Send
  // draws again, replacing the value set on creation.
  const float drag = th::Random::Range(row.minDrag, row.maxDrag);
  if (th::Rigidbody* body = m_RigidBody.get()) body->setDrag(drag);
}

void StoneProjectile::EditObjects() {
  for (const th::ObjectRef& obj : Objects)
    if (th::GameObject* o = obj.get()) o->SetActive(false);
  // Switched on after the others are off, so it ends up visible although the loop has just hidden
  // it.
  if (th::GameObject* shown = GetObject()) shown->SetActive(true);
}

void StoneProjectile::Send() {
  if (th::OffscreenIndicator* indicator = offScreenIndicator.get()) {
    // The indicator is set up before it is switched on, so it does not appear with old text or
    // range.
    indicator->descriptionText.clear();
    indicator->displayRange = kProjectileWarningRange;
    indicator->hideDescriptionOffScreen = true;
    indicator->gameObject().SetActive(true);
  }
  // Has to precede the torque, because a kinematic body does not respond to it.
  if (th::Rigidbody* body = m_RigidBody.get()) body->setKinematic(false);
  ChangeDifficulty();
  // Drawn in this order whether or not there is a body, so a run repeats.
  const int a = th::Random::Range(-360, 360);
  const int b = th::Random::Range(-360, 360);
  if (th::Rigidbody* body = m_RigidBody.get())
    body->AddTorque(th::Vec3(0, static_cast<float>(a), static_cast<float>(b)));
  // A second spin follows after one second, looked up by this string.
  Invoke("Torque", 1.0f);
  th::StartRoutine(*this, Checker());
  // The handle is kept because CheckForWarning has no end of its own; Checker stops it through
  // this.
  warningRoutine = th::StartRoutine(*this, CheckForWarning());
}

void StoneProjectile::Torque() {
  const int a = th::Random::Range(0, 100);
  const int b = th::Random::Range(0, 100);
  const int c = th::Random::Range(0, 100);
  if (th::Rigidbody* body = m_RigidBody.get())
    body->AddTorque(th::Vec3(static_cast<float>(a), static_cast<float>(b), static_cast<float>(c)));
}

th::Routine StoneProjectile::CheckForWarning() {
  for (;;) {
    const float x = std::clamp(transform().position().x, -kProjectileEdgeX, kProjectileEdgeX);
    // The offset grows in step with x outside the centre: 0.55 gives 150, and 2 is first clamped
    // to 1.1 and gives 300. At 0.1 it is 0, and at 0.17 it jumps to about 46.
    const float offset = std::abs(x) < kProjectileCentredBelow ? 0.0f : x * kProjectileFullOffset / kProjectileEdgeX;
    if (th::OffscreenIndicator* indicator = offScreenIndicator.get()) {
      indicator->markerOffsetX = offset;
      indicator->textOffsetX = offset;
    }
    // Three waits in a row, so the marker is updated on every third frame.
    co_await th::WaitFrame{};
    co_await th::WaitFrame{};
    co_await th::WaitFrame{};
  }
}

th::Routine StoneProjectile::Checker() {
  for (;;) {
    const Climber* climber = m_Climber.get();
    const th::Rigidbody* body = m_RigidBody.get();
    // With the climber or the body missing, the routine keeps waiting and the warning stays on.
    if (climber && body && climber->transform().position().y > body->transform().position().y) {
      if (th::OffscreenIndicator* indicator = offScreenIndicator.get()) indicator->gameObject().SetActive(false);
      th::StopRoutine(warningRoutine);
      co_return;
    }
    co_await th::WaitFrame{};
  }
}

void StoneProjectile::Collision(th::Collider& col) {
  // A substring test, so a tag such as "PlayerHand" counts too.
  if (col.gameObject().tag().find("Player") == std::string::npos) return;
  HittedToPlayer();
}

void StoneProjectile::HittedToPlayer() {
  // Also reachable by name, in which case it kills without a contact.
  if (Climber* climber = m_Climber.get()) climber->Die();
}
