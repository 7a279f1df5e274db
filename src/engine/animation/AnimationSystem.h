#pragma once
// Runs animation step 7 of the frame for one world: animators advance and
// fire their clip events (Animation stage); after every OnIKPass, the pose
// modifiers run in a fixed order (IKSolve stage):
//   animator limb goals, biped IK (with its post-solve callbacks), aim
//   constraints, hand posers, puppets (which read the final pose).
// Bones those modifiers change are put back at the start of the next
// Animation stage, unless something else changed them meanwhile, so IK
// never piles up on bones that no clip animates.
#include <memory>
#include <vector>

#include "platform/Math.h"
#include "platform/Ref.h"

namespace th {

class World;
class Component;
class Transform;
class HumanoidRig;

class AnimationSystem {
 public:
  enum class Kind { Animator, Rig, BipedIK, Aim, HandPoser, Puppet, Count };

  // The system of that world, created (and hooked into its frame) on first use.
  static AnimationSystem& For(World& world);
  // The current world's system, created on first use.
  static AnimationSystem& Current();
  // Null when the world has none yet.
  static AnimationSystem* Find(World& world);

  explicit AnimationSystem(World& world);
  AnimationSystem(const AnimationSystem&) = delete;
  AnimationSystem& operator=(const AnimationSystem&) = delete;

  // Components join in their creation step and leave when destroyed; each
  // kind runs in the order it joined.
  void Add(Kind kind, Component& c);
  void Remove(Kind kind, Component& c);
  // A transform outside any rig that a modifier changes (e.g. an aimed bone).
  void Guard(Transform& t);
  // Rig bones changed: rebuild the guarded list.
  void RigsChanged() { guardDirty_ = true; }

  void RunAnimation(float delta);
  void RunIK();

 private:
  struct Guarded {
    ObjectRef object;
    Quat preRotation, postRotation;
    Vec3 prePosition, postPosition;
    bool captured = false;
  };
  void RebuildGuarded();
  void CapturePre();
  void CapturePost();
  void RestoreGuarded();
  // The live members of a kind, copied into live_ (kept between frames).
  const std::vector<Component*>& Live(Kind kind);

  World& world_;
  std::vector<ComponentRefBase> members_[static_cast<int>(Kind::Count)];
  std::vector<Component*> live_[static_cast<int>(Kind::Count)];
  std::vector<ObjectRef> extraGuards_;
  std::vector<Guarded> guarded_;
  bool guardDirty_ = true;
};

}  // namespace th
