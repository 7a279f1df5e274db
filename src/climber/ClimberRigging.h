#pragma once
// Puts the grabbing hand onto its handhold anchor with the biped IK, shapes
// its fingers with the hand poser and turns that arm's shoulder.
#include <vector>

#include "platform/BipedIK.h"
#include "platform/Component.h"
#include "platform/GameObject.h"
#include "platform/HandPoser.h"
#include "platform/Ref.h"
#include "platform/Tween.h"

class ShoulderRotator;

class ClimberRigging : public th::Component {
 public:
  static constexpr const char* kTypeName = "ClimberRigging";

  th::Ref<th::HandPoser> leftHandPoser;
  th::Ref<th::HandPoser> rightHandPoser;
  float rotateLeft = 0;
  float rotateRight = -60.36f;

  // Hand `left` (true) or the right one reaches for the anchor `hand`; the
  // other hand lets go.
  void DoIK(bool left, th::Transform* hand);
  // Position weight of that hand's effector to 1 over 0.25 s.
  void OpenEffector(bool left);
  // The left target stays set, so the effector keeps following it while its
  // weight falls.
  void OffLeft();
  void OffRight();
  void OffAll();

  void OnCreated() override;
  void OnIKPass() override;

 private:
  friend class ClimberRiggingTestAccess;

  th::IKEffector* Effector(bool left) const;
  void TweenWeight(bool left, float to, float duration);
  void StopWeightTweens(bool left);

  th::Ref<th::BipedIK> ik;
  th::ObjectRef leftHandTarget;
  th::ObjectRef rightHandTarget;
  th::Ref<ShoulderRotator> rotator;
  std::vector<th::Tween> leftWeightTweens, rightWeightTweens;
};
