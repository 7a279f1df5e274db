/*
 * Registers CameraFollower with its fields and the PlayerDead operation under fixed string names.
 */
#include "camera/CameraTypes.h"

#include "camera/CameraFollower.h"
#include "platform/TypeRegistry.h"

namespace TavloGames {

void RegisterCameraTypes(th::TypeRegistry& r) {
  // Three of these fields are private and reachable only through the class's friend declaration.
  // FollowSpeed is replaced by 9 once Create runs.
  r.Register<CameraFollower>()
      .Field("playerAnimatorTarget", &CameraFollower::playerAnimatorTarget)
      .Field("playerRagdollTarget", &CameraFollower::playerRagdollTarget)
      .Field("RagdollFollowSpeed", &CameraFollower::RagdollFollowSpeed)
      .Field("FollowSpeed", &CameraFollower::FollowSpeed)
      .Field("offSet_2_vector", &CameraFollower::offSet_2_vector)
      .Field("ek_Y_Offset", &CameraFollower::ek_Y_Offset)
      .Field("useOffset_2", &CameraFollower::useOffset_2)
      .Op("PlayerDead", &CameraFollower::PlayerDead);
}

}  // namespace TavloGames
