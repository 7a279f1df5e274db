#pragma once
// Turns a bone (the rig's head unless set) so that one of its local axes
// points at a target object, after animation and body IK.
#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Ref.h"

namespace th {

class AimConstraint : public Component {
 public:
  static constexpr const char* kTypeName = "AimConstraint";
  static void Register();

  ObjectRef target;
  ObjectRef bone;         // none: the Head of the rig on this object or below
  Vec3 axis{0, 0, 1};     // the bone's local axis that should point at the target
  float weight = 1;       // 0 keeps the animated pose, 1 aims fully
  float clampAngle = 80;  // the largest turn away from the animated direction, degrees

  void OnCreated() override;
  void OnDestroyed() override;

 private:
  friend class AnimationSystem;
  void Solve();
  Transform* Bone();

  ObjectRef guardedBone_;
};

}  // namespace th
