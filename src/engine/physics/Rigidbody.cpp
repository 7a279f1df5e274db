/*
 * Connects the rigid body component to its Bullet body. Enabling joins the current world's
 * simulation and disabling or destroying leaves it. Settings are kept in the component's fields
 * and pushed through SettingsChanged, while velocities, forces and sleep state go straight to the
 * body that BodyOf returns. Without a body, settings and velocities are still stored, but forces
 * and torques are dropped. Angular velocities are in degrees here and radians in Bullet, so they
 * are converted on the way through.
 */
#include "platform/Rigidbody.h"

#include <btBulletDynamicsCommon.h>

#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/TypeRegistry.h"

namespace th {

namespace {
btVector3 RigidToBt(const Vec3& v) {
  return {v.x, v.y, v.z};
}
Vec3 RigidFromBt(const btVector3& v) {
  return {v.x(), v.y(), v.z()};
}
}  // namespace

void Rigidbody::Register() {
  TypeRegistry::Get()
      .Register<Rigidbody>()
      .Field("mass", &Rigidbody::mass_)
      .Field("drag", &Rigidbody::drag_)
      .Field("angularDrag", &Rigidbody::angularDrag_)
      .Field("useGravity", &Rigidbody::useGravity_)
      .Field("isKinematic", &Rigidbody::isKinematic_);
}

void Rigidbody::OnEnabled() {
  // Of creates the world's simulation if this is the first component to join.
  PhysicsWorld::Of(*World::Current()).Add(*this);
}
void Rigidbody::OnDisabled() {
  if (physics_) physics_->Remove(*this);
}
void Rigidbody::OnDestroyed() {
  if (physics_) physics_->Remove(*this);
}

void Rigidbody::setMass(float mass) {
  // The negated test also turns away NaN, which would pass a plain mass <= 0 check. The old mass
  // stays in force.
  if (!(mass > 0)) {
    Log::Error("rigid body on '{}': mass {} is not positive; keeping {}", gameObject().name(), mass, mass_);
    return;
  }
  mass_ = mass;
  if (physics_) physics_->SettingsChanged(*this);
}

void Rigidbody::setDrag(float drag) {
  if (!(drag >= 0)) {
    Log::Error("rigid body on '{}': drag {} is negative; keeping {}", gameObject().name(), drag, drag_);
    return;
  }
  drag_ = drag;
  if (physics_) physics_->SettingsChanged(*this);
}

void Rigidbody::setAngularDrag(float drag) {
  if (!(drag >= 0)) {
    Log::Error("rigid body on '{}': angular drag {} is negative; keeping {}", gameObject().name(), drag, angularDrag_);
    return;
  }
  angularDrag_ = drag;
  if (physics_) physics_->SettingsChanged(*this);
}

void Rigidbody::setUseGravity(bool use) {
  // An unchanged value returns early, sparing the body a needless settings update.
  if (use == useGravity_) return;
  useGravity_ = use;
  if (physics_) physics_->SettingsChanged(*this);
}

void Rigidbody::setKinematic(bool kinematic) {
  if (kinematic == isKinematic_) return;
  isKinematic_ = kinematic;
  if (physics_) physics_->SettingsChanged(*this);
}

Vec3 Rigidbody::velocity() const {
  // While simulated, the body's velocity is the current one; the field holds a stored value for
  // the time outside the simulation.
  if (const btRigidBody* b = physics_ ? physics_->BodyOf(*this) : nullptr) return RigidFromBt(b->getLinearVelocity());
  return velocity_;
}

void Rigidbody::setVelocity(const Vec3& v) {
  velocity_ = v;
  btRigidBody* b = physics_ ? physics_->BodyOf(*this) : nullptr;
  // The value is stored above even when it is not applied. A kinematic body is skipped because
  // Bullet derives its velocity from how its pose changes.
  if (!b || isKinematic_) return;
  b->setLinearVelocity(RigidToBt(v));
  b->activate(true);
}

Vec3 Rigidbody::angularVelocity() const {
  if (const btRigidBody* b = physics_ ? physics_->BodyOf(*this) : nullptr)
    return glm::degrees(RigidFromBt(b->getAngularVelocity()));
  return angularVelocity_;
}

void Rigidbody::setAngularVelocity(const Vec3& degreesPerSecond) {
  angularVelocity_ = degreesPerSecond;
  btRigidBody* b = physics_ ? physics_->BodyOf(*this) : nullptr;
  if (!b || isKinematic_) return;
  b->setAngularVelocity(RigidToBt(glm::radians(degreesPerSecond)));
  b->activate(true);
}

void Rigidbody::AddForce(const Vec3& force, ForceMode mode) {
  btRigidBody* b = physics_ ? physics_->BodyOf(*this) : nullptr;
  if (!b || isKinematic_) return;
  // A sleeping body is not integrated, so it has to be woken for the push to take effect.
  b->activate(true);
  switch (mode) {
    case ForceMode::Force:
      b->applyCentralForce(RigidToBt(force));
      break;
    case ForceMode::Acceleration:
      // Multiplying by mass cancels the division Bullet does later: an acceleration of 3 on a mass
      // of 2 becomes a force of 6.
      b->applyCentralForce(RigidToBt(force * mass_));
      break;
    case ForceMode::Impulse:
      b->applyCentralImpulse(RigidToBt(force));
      break;
    case ForceMode::VelocityChange:
      // Added directly to the velocity, so mass plays no part.
      b->setLinearVelocity(b->getLinearVelocity() + RigidToBt(force));
      break;
  }
}

void Rigidbody::AddTorque(const Vec3& torque, ForceMode mode) {
  btRigidBody* b = physics_ ? physics_->BodyOf(*this) : nullptr;
  if (!b || isKinematic_) return;
  b->activate(true);
  switch (mode) {
    case ForceMode::Force:
      // Force and Impulse pass the torque through unconverted; VelocityChange and Acceleration
      // take degrees, so 180 becomes about 3.14 radians.
      b->applyTorque(RigidToBt(torque));
      break;
    case ForceMode::Impulse:
      b->applyTorqueImpulse(RigidToBt(torque));
      break;
    case ForceMode::VelocityChange:
      b->setAngularVelocity(b->getAngularVelocity() + RigidToBt(glm::radians(torque)));
      break;
    case ForceMode::Acceleration: {
      // The torque that gives this angular acceleration to this body.
      const btMatrix3x3& inverseInertia = b->getInvInertiaTensorWorld();
      // A body that cannot be turned about some axis has a zero there in its inverse inertia,
      // which makes the matrix impossible to invert. No torque is applied then.
      if (std::abs(inverseInertia.determinant()) < 1e-20f) return;
      b->applyTorque(inverseInertia.inverse() * RigidToBt(glm::radians(torque)));
      break;
    }
  }
}

bool Rigidbody::IsSleeping() const {
  const btRigidBody* b = physics_ ? physics_->BodyOf(*this) : nullptr;
  // Without a body the answer is false, so outside the simulation a component does not count as
  // asleep.
  return b && !b->isActive();
}

void Rigidbody::WakeUp() {
  if (btRigidBody* b = physics_ ? physics_->BodyOf(*this) : nullptr) b->activate(true);
}

}  // namespace th
