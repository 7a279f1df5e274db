#pragma once
// A character's animation state machine. The controller asset names its
// parameters, states, clips and transitions; clip events call operations by
// name on the components of this object. See docs/architecture.md,
// "Animation, IK and ragdoll", for the timing rules.
#include <memory>
#include <string>
#include <string_view>

#include "platform/Component.h"
#include "platform/HumanoidRig.h"
#include "platform/Math.h"

namespace th {

enum class IKGoal { LeftFoot, RightFoot, LeftHand, RightHand };

class Animator : public Component {
 public:
  static constexpr const char* kTypeName = "Animator";
  static void Register();

  Animator();
  ~Animator() override;

  // Controller file under the assets root (e.g. "animators/climber.json").
  // Read on first use; a file with errors leaves the animator inert.
  std::string controller;
  // Playback speed of every state; 1 is normal.
  float speed = 1;

  // Parameters by name. An unknown name (or the wrong kind) is ignored and
  // logged once per name.
  void SetBool(std::string_view name, bool value);
  void SetFloat(std::string_view name, float value);
  void SetInteger(std::string_view name, int value);
  // Stays set until a transition that tests it fires, or ResetTrigger.
  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);
  bool GetBool(std::string_view name) const;
  float GetFloat(std::string_view name) const;
  int GetInteger(std::string_view name) const;
  bool HasParameter(std::string_view name) const;

  // Jumps to a state at once, without a blend.
  void Play(std::string_view state);
  // True when a controller loaded and the animator runs.
  bool valid() const;
  // The state playing (the target while a transition blends); empty if inert.
  std::string currentState() const;
  bool IsInState(std::string_view state) const;
  bool inTransition() const;
  // Normalized time of the current state: 1 per pass of its clip, not wrapped.
  float normalizedTime() const;

  // Per-limb goals for this frame's IK pass: set them in OnIKPass. Weights go
  // back to 0 after each pass; a rotation goal needs its own weight.
  void SetIKPosition(IKGoal goal, const Vec3& position);
  void SetIKRotation(IKGoal goal, const Quat& rotation);
  void SetIKPositionWeight(IKGoal goal, float weight);
  void SetIKRotationWeight(IKGoal goal, float weight);
  Vec3 GetIKPosition(IKGoal goal) const;
  float GetIKPositionWeight(IKGoal goal) const;

  // The posed bone of the rig on this object or below it, or null.
  Transform* GetBoneTransform(HumanBone bone) const;

  void OnCreated() override;
  void OnDestroyed() override;

 private:
  friend class AnimationSystem;
  struct Impl;
  void Advance(float delta);
  void SolveGoals();
  Impl& impl() const;
  // Level data and configurable events reach these by name.
  void SetTriggerOp(const std::string& name) { SetTrigger(name); }
  void ResetTriggerOp(const std::string& name) { ResetTrigger(name); }
  void PlayOp(const std::string& state) { Play(state); }

  std::unique_ptr<Impl> impl_;
};

}  // namespace th
