#pragma once
// A heavy object (bag, log, mace or dumbbell) hanging above the climb. A
// trigger zone's Send releases it: it falls tumbling, with a warning marker
// at the screen edge until it is below the climber. Touching anything tagged
// with "Player" in it kills the climber, released or not.
#include <vector>

#include "platform/Collider.h"
#include "platform/Component.h"
#include "platform/GameObject.h"
#include "platform/OffscreenIndicator.h"
#include "platform/Ref.h"
#include "platform/Rigidbody.h"
#include "platform/Routine.h"

namespace th {
class TypeRegistry;
}
namespace TavloGames {
void RegisterHazardTypes(th::TypeRegistry& r);
}

class Climber;

enum class ProjectileObjets { Bag, Log, Mace, Dumbell };

// Drag range and size of the object: the easier, the slower and smaller.
enum class ProjectileDifficulty { Easy1, Easy2, Normal1, Normal2, Hard1 };

class StoneProjectile : public th::Component {
 public:
  static constexpr const char* kTypeName = "StoneProjectile";

  // Replaced at creation by a random pick, whatever the level set.
  ProjectileObjets SelectedObject = ProjectileObjets::Bag;
  // Not consulted: the drag follows the difficulty.
  float minDrag = 3.5f;
  float maxDrag = 6.5f;
  ProjectileDifficulty projectileDifficulty = ProjectileDifficulty::Normal1;

  // Releases it; the level binds a trigger zone's Triggered to it.
  void Send();
  // From the CollisionGetters of its objects.
  void Collision(th::Collider& col);
  void HittedToPlayer();
  // The object shown, or null when Objects lacks that entry.
  th::GameObject* GetObject() const;

  void OnCreated() override;

 private:
  friend void TavloGames::RegisterHazardTypes(th::TypeRegistry& r);
  friend class StoneProjectileTestAccess;

  void ChangeDifficulty();
  void EditObjects();
  // Reached only by the delayed call "Torque".
  void Torque();
  th::Routine CheckForWarning();
  th::Routine Checker();

  // Indexed by ProjectileObjets; children of the projectile.
  std::vector<th::ObjectRef> Objects;
  th::Ref<th::Rigidbody> m_RigidBody;
  th::Ref<Climber> m_Climber;
  th::Ref<th::OffscreenIndicator> offScreenIndicator;
  th::RoutineHandle warningRoutine;
};
