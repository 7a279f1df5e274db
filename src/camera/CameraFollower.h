#pragma once
// Keeps the climber in view by easing the camera's height toward a target's
// height plus an offset; X, Z and rotation stay as the scene set them.
#include "platform/Component.h"
#include "platform/GameObject.h"
#include "platform/Math.h"
#include "platform/Ref.h"

namespace th {
class TypeRegistry;
}
namespace TavloGames {
void RegisterCameraTypes(th::TypeRegistry& r);
}

class CameraFollower : public th::Component {
 public:
  static constexpr const char* kTypeName = "CameraFollower";
  static inline th::Ref<CameraFollower> Instance;

  th::ObjectRef playerAnimatorTarget;
  th::ObjectRef playerRagdollTarget;
  float RagdollFollowSpeed = 20;
  float FollowSpeed = 10;

  // Links the climber (`trns`) and its ragdoll hips; the camera settles 0.3
  // above the climber over the first 4 s.
  void Create(th::Transform* trns, th::Transform* playerHips);
  // Follows the ragdoll from now on, speeding up toward RagdollFollowSpeed.
  void PlayerDead();
  // Follows the head during the climb-out, 0.75 higher.
  void Finisher(th::Transform* playerHead);

  void OnCreated() override;
  void OnFrame() override;

 private:
  friend void TavloGames::RegisterCameraTypes(th::TypeRegistry& r);
  friend class CameraFollowerTestAccess;

  float offSet = 0;
  th::Vec3 offSet_2_vector{0, 0, 0};
  th::ObjectRef target;
  float ek_Y_Offset = 0.3f;
  bool useOffset_2 = false;
};
