#pragma once
// Full-body IK for a humanoid rig: hand and foot effectors pull the limbs to
// their goals after animation, in the IK pass of the frame.
#include <cstddef>
#include <functional>
#include <vector>

#include "platform/Component.h"
#include "platform/HumanoidRig.h"
#include "platform/Math.h"
#include "platform/Ref.h"

namespace th {

// A goal for one limb end. Weights run 0 (animation only) to 1 (on the goal).
struct IKEffector {
  Vec3 position{0, 0, 0};
  Quat rotation{1, 0, 0, 0};
  float positionWeight = 0;
  float rotationWeight = 0;
};

// Callbacks that run after each solve, in the order they were added. One may
// call Update() to solve again (nesting is capped).
class IKCallbackList {
 public:
  using Id = int;
  Id Add(std::function<void()> callback);
  void Remove(Id id);
  void Clear();
  size_t size() const;
  void Run();

 private:
  struct Entry {
    Id id;
    std::function<void()> callback;
  };
  std::vector<Entry> entries_;
  Id nextId_ = 1;
};

class BipedIK : public Component {
 public:
  static constexpr const char* kTypeName = "BipedIK";
  static void Register();

  // The rig to bend; when unset, the one on this object or below it.
  Ref<HumanoidRig> rig;

  class Solver {
   public:
    explicit Solver(BipedIK& owner) : owner_(owner) {}
    Solver(const Solver&) = delete;
    Solver& operator=(const Solver&) = delete;

    IKEffector leftHandEffector, rightHandEffector, leftFootEffector, rightFootEffector;
    // Scales every effector's weights; at 0 or below the limbs keep the animated pose.
    float IKPositionWeight = 1;
    // Directions the elbows and knees bend toward when the animated limb is
    // nearly straight, in the rig object's space (it faces +Z).
    Vec3 leftArmBend{0, -0.7071068f, -0.7071068f}, rightArmBend{0, -0.7071068f, -0.7071068f};
    Vec3 leftLegBend{0, 0.7071068f, 0.7071068f}, rightLegBend{0, 0.7071068f, 0.7071068f};
    IKCallbackList OnPostUpdate;

    // Solves from the pose as it is now, then runs OnPostUpdate.
    void Update();
    // The bone a limb's chain hangs from: the shoulder for an arm, the hips for a leg.
    Transform* ArmParent(bool left) const;

   private:
    BipedIK& owner_;
    int depth_ = 0;
  } solver{*this};

  void OnCreated() override;
  void OnDestroyed() override;

 private:
  friend class AnimationSystem;
  HumanoidRig* FindRig();
};

}  // namespace th
