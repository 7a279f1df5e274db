#pragma once
// A vertical belt on the wall. Handholds that land on it ride its carrier up
// or down, and so does the climber holding one (it may jump off at any time).
// A handhold leaving the belt falls off the wall, and takes the climber with
// it unless the climber is already jumping away.
#include <vector>

#include "platform/Collider.h"
#include "platform/Component.h"
#include "platform/GameObject.h"
#include "platform/Material.h"
#include "platform/MeshRenderer.h"
#include "platform/Ref.h"
#include "throwing/ThrowableItem.h"

namespace th {
class TypeRegistry;
}
namespace TavloGames {
void RegisterHazardTypes(th::TypeRegistry& r);
}

class Climber;

enum class Difficulty { Easy, Normal, Hard };

class Conveyor : public th::Component {
 public:
  static constexpr const char* kTypeName = "Conveyor";

  bool goUp = true;
  ::Difficulty Difficulty = ::Difficulty::Normal;
  // By Difficulty: texture units per second, world units per second.
  std::vector<float> speeds{0.065f, 0.13f, 0.195f};
  std::vector<float> itemSpeeds{0.35f, 0.7f, 1.05f};
  // By Difficulty: the playing effect's simulation speed.
  std::vector<float> particleSimulationSpeed;
  float y = 0;                 // the belt texture's offset so far
  th::ObjectRef ParticleUp;    // plays while the belt runs down
  th::ObjectRef ParticleDown;  // plays while the belt runs up

  void OnCreated() override;
  void OnFrame() override;
  void OnCollisionEnter(th::Collider& other) override;
  void OnCollisionExit(th::Collider& other) override;
  void OnTriggerEnter(th::Collider& other) override;
  void OnTriggerExit(th::Collider& other) override;

 private:
  friend void TavloGames::RegisterHazardTypes(th::TypeRegistry& r);
  friend class ConveyorTestAccess;

  float GetSpeed() const { return goUp ? speed : -speed; }
  float GetItemSpeed() const { return goUp ? itemSpeed : -itemSpeed; }
  void UpdateMaterial();
  void SlideItems();
  void Arrived(th::Collider& other);
  void Left(th::Collider& other);
  TavloGames::ThrowableItem* HandholdOf(th::Collider& other) const;
  bool Carries(const TavloGames::ThrowableItem* item) const;

  th::ObjectRef SlideTransform;  // the moving carrier
  float speed = 0.075f;
  float itemSpeed = 1;
  th::Material* mat = nullptr;      // this belt's own copy of its third material
  th::Ref<th::MeshRenderer> belt_;  // owns mat
  th::Ref<Climber> climber;
  std::vector<th::Ref<TavloGames::ThrowableItem>> AddItem;  // in order of arrival
};
