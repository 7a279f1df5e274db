/*
 * Registers the rig and animation components of the runtime with the type registry; a static flag
 * turns repeated calls into no-ops.
 */
#include "engine/EngineTypes.h"

#include "platform/AimConstraint.h"
#include "platform/Animator.h"
#include "platform/BipedIK.h"
#include "platform/HandPoser.h"
#include "platform/HumanoidRig.h"

namespace th {

void RegisterEngineTypes() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  // One line per runtime component type.
  HumanoidRig::Register();
  Animator::Register();
  BipedIK::Register();
  HandPoser::Register();
  AimConstraint::Register();
}

}  // namespace th
