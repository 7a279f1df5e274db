#pragma once
// A simulated body. Colliders on its object and on descendants without a
// body of their own make up its shape. Units: metres, kilograms, seconds;
// angular velocity in degrees per second about world axes.
#include <cstdint>

#include "platform/Component.h"
#include "platform/Math.h"

namespace th {

class PhysicsWorld;

enum class ForceMode {
  Force,           // N, applied over the next fixed step
  Impulse,         // N·s, at once
  Acceleration,    // m/s², over the next fixed step, whatever the mass
  VelocityChange,  // m/s, at once, whatever the mass
};

class Rigidbody : public Component {
 public:
  static constexpr const char* kTypeName = "Rigidbody";
  static void Register();

  float mass() const { return mass_; }
  void setMass(float mass);
  // Velocity lost per second: each fixed step scales it by 1 / (1 + drag·dt).
  float drag() const { return drag_; }
  void setDrag(float drag);
  float angularDrag() const { return angularDrag_; }
  void setAngularDrag(float drag);
  bool useGravity() const { return useGravity_; }
  void setUseGravity(bool use);
  // A kinematic body follows its transform and pushes dynamic bodies aside;
  // switching it off hands the body to the simulation at its current pose, at rest.
  bool isKinematic() const { return isKinematic_; }
  void setKinematic(bool kinematic);

  Vec3 velocity() const;
  void setVelocity(const Vec3& v);
  Vec3 angularVelocity() const;  // degrees per second
  void setAngularVelocity(const Vec3& degreesPerSecond);

  // Ignored by kinematic bodies and by bodies outside the simulation.
  void AddForce(const Vec3& force, ForceMode mode = ForceMode::Force);
  // Torque in N·m (Force) or N·m·s (Impulse); in Acceleration and
  // VelocityChange modes the vector is degrees/s² or degrees/s.
  void AddTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);

  bool IsSleeping() const;
  void WakeUp();

  void OnEnabled() final;
  void OnDisabled() final;
  void OnDestroyed() final;

 private:
  friend class PhysicsWorld;
  float mass_ = 1.0f;
  float drag_ = 0.0f;
  float angularDrag_ = 0.05f;
  bool useGravity_ = true;
  bool isKinematic_ = false;
  // Kept while the body is outside the simulation.
  Vec3 velocity_{0, 0, 0};
  Vec3 angularVelocity_{0, 0, 0};
  PhysicsWorld* physics_ = nullptr;
  int slot_ = -1;
};

}  // namespace th
