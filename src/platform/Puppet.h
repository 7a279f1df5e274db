#pragma once
// An active ragdoll for a humanoid rig: one rigid body per main bone, joined
// with limited joints. Kinematic mode: the bodies follow the animated pose.
// Active mode: the bodies are simulated, muscles pull them toward the
// animated pose and the rig shows where they are. Killing the puppet fades its
// muscles to nothing over the kill duration, so it goes limp and falls.
#include <memory>

#include "platform/Component.h"
#include "platform/HumanoidRig.h"
#include "platform/Math.h"
#include "platform/Ref.h"

namespace th {

class Rigidbody;

enum class PuppetMode : int { Kinematic, Active };
enum class PuppetState : int { Alive, Dead };

class Puppet : public Component {
 public:
  static constexpr const char* kTypeName = "Puppet";
  static void Register();

  Puppet();
  ~Puppet() override;

  // The animated character whose rig the puppet copies; none: this object.
  ObjectRef target;
  float mass = 70;         // kilograms, shared out over the bodies
  float muscleWeight = 1;  // how hard the muscles turn bodies toward the pose, 0..1
  float pinWeight = 1;     // how hard they pull bodies to the posed positions, 0..1
  float killDuration = 1;  // seconds for the muscles to fade out once dead

  PuppetMode mode() const { return mode_; }
  void setMode(PuppetMode mode);
  PuppetState state() const { return state_; }
  void setState(PuppetState state);
  // The muscles' share of full strength now: 1 alive, fading to 0 when dead.
  float muscleStrength() const;

  // The bones that get a body: hips, chest, head, upper and lower arms and legs.
  static bool HasBody(HumanBone bone);
  // The body of a bone (made on first use), or null for a bone without one.
  Rigidbody* GetBody(HumanBone bone);
  // The root of the ragdoll: the hips body, or this object before it is made.
  Transform& root();

  void OnCreated() override;
  void OnDestroyed() override;

 private:
  friend class AnimationSystem;
  struct Impl;
  void Solve();
  void ApplyMode();

  PuppetMode mode_ = PuppetMode::Kinematic;
  PuppetState state_ = PuppetState::Alive;
  std::unique_ptr<Impl> impl_;
};

}  // namespace th
