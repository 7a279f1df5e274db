#pragma once
// Turns the shoulder of the grabbing arm by a fixed rotation after every IK
// solve, then solves once more so the hand still reaches its goal from the
// turned shoulder. Sits beside the BipedIK it works on.
#include "platform/BipedIK.h"
#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Ref.h"

class ShoulderRotator : public th::Component {
 public:
  static constexpr const char* kTypeName = "ShoulderRotator";

  bool left = false;
  bool right = false;
  // Euler degrees, pre-multiplied onto the shoulder's world rotation.
  th::Vec3 rotation{0, 0, 0};
  // Set around the nested solve so it does not turn the shoulder twice.
  bool skip = false;

  void Onlyleft();
  void Onlyright();

  void OnCreated() override;
  void OnDestroyed() override;

 private:
  void AfterSolve();

  th::Ref<th::BipedIK> ik_;
  th::IKCallbackList::Id callback_ = 0;
};
