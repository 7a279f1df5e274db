#pragma once
// Stand-alone rig check: pins both hands to two targets every frame. The
// game does not use it.
#include "platform/BipedIK.h"
#include "platform/Component.h"
#include "platform/GameObject.h"
#include "platform/Ref.h"

namespace TavloGames {

class ClimberTest : public th::Component {
 public:
  static constexpr const char* kTypeName = "ClimberTest";
  th::Ref<th::BipedIK> ik;
  th::ObjectRef leftHandTarget, rightHandTarget;

  void OnLateFrame() override;
};

}  // namespace TavloGames
